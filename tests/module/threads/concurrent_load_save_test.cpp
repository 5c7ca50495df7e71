// SPDX-License-Identifier: MIT
// Threads each save, describe and load files of their own through the host
// kernel at the same time; every result must equal that of the same work
// done on one thread.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/xbm_status.h"
#include "host_calls.h"
#include "kernel/host_palettes.h"
#include "scratch_folder.h"

namespace {

// Runs the same save, describe and load work twice, first on one thread and then on several at
// once, and compares the outcomes. imageFor derives each image from the thread and file numbers
// alone, so both runs and the final check get identical input without sharing it. The two runs
// write to separate folders, and each job has a path of its own. Outcomes are stored by thread and
// file and read only after the threads have joined.
constexpr int kThreads = 4;
constexpr int kFilesPerThread = 48;

// What one job produced, including the saved file's bytes. The defaulted comparison covers each
// member, so a field added here is compared between the two runs without further change.
struct Outcome {
    int32_t saveStatus = 0;
    std::string bytes;
    int32_t infoStatus = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t size = 0;
    int32_t loadStatus = 0;
    hostcalls::Rows rows;
    std::vector<int32_t> flags;
    std::vector<uint8_t> palette;

    bool operator==(const Outcome &) const = default;
};

hostcalls::SaveImage imageFor(int thread, int file)
{
    // The seed differs for each job as long as a thread has at most 1000 files: thread 2, file 5
    // gives 2005. The order of the draws below is part of the image, so moving one changes what
    // follows it.
    std::mt19937 random(static_cast<uint32_t>(thread * 1000 + file));
    hostcalls::SaveImage image;
    image.width = static_cast<int32_t>(1 + random() % 300);
    image.height = static_cast<int32_t>(1 + random() % 40);
    // Every third file is saved in descending row order and every odd one with complemented bytes;
    // file 3 has both.
    image.sourceOrientation = file % 3 == 0 ? 1 : 0;
    image.colourByte = file % 2 == 0 ? 255 : 0;
    // Rounds up to whole bytes: a width of 300 gives 38 and a width of 9 gives 2.
    const int32_t rowBytes = (image.width + 7) / 8;
    for (int32_t r = 0; r < image.height; ++r) {
        hostcalls::Row row;
        for (int32_t c = 0; c < rowBytes; ++c)
            row.push_back(static_cast<uint8_t>(random()));
        image.rows.push_back(row);
    }
    return image;
}

std::string readAll(const std::string &path)
{
    // Binary mode keeps line ends as they are on disk. A file that cannot be opened gives an empty
    // string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Saves, describes and loads one file.
Outcome work(const std::string &dir, int thread, int file)
{
    const hostcalls::SaveImage image = imageFor(thread, file);
    const std::string path = dir + "/t" + std::to_string(thread) + "_f" + std::to_string(file) + ".xbm";
    Outcome out;
    out.saveStatus = hostcalls::save(path, image).status;
    out.bytes = readAll(path);
    const hostcalls::InfoResult info = hostcalls::describe(path);
    out.infoStatus = info.status;
    out.width = info.info.width;
    out.height = info.info.height;
    out.size = info.info.uncompressedSize;
    // The size comes from describe, not from the image, so a wrong answer there also shows up in
    // the load.
    const hostcalls::LoadResult loaded = hostcalls::load(path, info.info.width, info.info.height);
    out.loadStatus = loaded.status;
    out.rows = loaded.rows;
    out.flags = loaded.flags;
    uint8_t entries[16] = {};
    // Asks for at most four entries of four bytes each, which is what the buffer holds. A count of
    // zero or less leaves the palette empty.
    const int32_t count = hostPaletteEntries(loaded.descriptor.palette, entries, 4);
    if (count > 0)
        out.palette.assign(entries, entries + 4 * count);
    return out;
}

// A folder named name in scratch, made.
std::string makeDir(const ScratchFolder &scratch, const char *name)
{
    const std::string dir = scratch.file(name);
    // The error_code form reports failure without throwing; a folder that already exists is no
    // error.
    std::error_code failed;
    std::filesystem::create_directories(dir, failed);
    return failed ? std::string() : dir;
}

TEST(ConcurrentLoadSave, ThreadsGiveTheSerialResults)
{
    const ScratchFolder scratch;
    const std::string serialDir = makeDir(scratch, "serial");
    const std::string parallelDir = makeDir(scratch, "parallel");
    ASSERT_FALSE(serialDir.empty());
    ASSERT_FALSE(parallelDir.empty());

    // Both outer vectors get their full size before a thread starts. Each thread then appends only
    // to its own inner vector, so no lock is needed.
    std::vector<std::vector<Outcome>> serial(kThreads), parallel(kThreads);
    for (int t = 0; t < kThreads; ++t)
        for (int f = 0; f < kFilesPerThread; ++f)
            serial[t].push_back(work(serialDir, t, f));

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it while the threads run.
        threads.emplace_back([&parallel, &parallelDir, t] {
            for (int f = 0; f < kFilesPerThread; ++f)
                parallel[t].push_back(work(parallelDir, t, f));
        });
    }
    for (std::thread &thread : threads)
        thread.join();

    for (int t = 0; t < kThreads; ++t) {
        for (int f = 0; f < kFilesPerThread; ++f) {
            SCOPED_TRACE("thread " + std::to_string(t) + " file " + std::to_string(f));
            const Outcome &one = serial[t][f];
            // The serial run itself round-trips.
            const hostcalls::SaveImage image = imageFor(t, f);
            EXPECT_EQ(one.saveStatus, FLT_SUCCESS);
            EXPECT_EQ(one.infoStatus, FLT_SUCCESS);
            EXPECT_EQ(one.loadStatus, FLT_SUCCESS);
            // Without this check, two runs that are wrong in the same way would still agree with
            // each other.
            EXPECT_TRUE(one.rows == hostcalls::savedRows(image));
            // Two entries, white then black. They are the same for files with either colour byte,
            // as the complement is in the rows.
            EXPECT_EQ(one.palette, (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00}));
            EXPECT_TRUE(parallel[t][f] == one);
        }
    }
}

} // namespace
