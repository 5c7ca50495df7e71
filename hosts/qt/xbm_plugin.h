// SPDX-License-Identifier: MIT
// The Qt image-format plugin: XBM read and written by the module, loaded
// with the host kernel through xbmhost, for Qt 6 and Qt 5 alike.
#ifndef XBMQT_XBM_PLUGIN_H
#define XBMQT_XBM_PLUGIN_H

#include <QImageIOPlugin>

class XbmPlugin : public QImageIOPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "xbm.json")

  public:
    Capabilities capabilities(QIODevice *device, const QByteArray &format) const override;
    QImageIOHandler *create(QIODevice *device, const QByteArray &format = QByteArray()) const override;
};

#endif
