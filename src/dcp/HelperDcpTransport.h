#pragma once

// Discovery frames through the small helper program that holds the raw socket (fabrion-dcp-helper), so that
// the windows and the command-line tool never need a capability themselves.

#include "dcp/DcpClient.h"

#include <QProcess>

class HelperDcpTransport : public DcpTransport {
    Q_OBJECT
public:
    explicit HelperDcpTransport(QObject *parent = nullptr);
    ~HelperDcpTransport() override;

    // Where the helper is looked for: beside the executable, then in the installed program folder.
    static QString helperPath();

    void open(const QString &interfaceName) override;
    bool isOpen() const override { return open_; }
    Dcp::Mac localMac() const override { return mac_; }
    void send(const QByteArray &frame) override;

private:
    void readOutput();
    void fail(const QString &message, bool permissionDenied);

    QProcess process_;
    QByteArray buffer_;
    bool open_ = false;
    bool greeted_ = false;
    Dcp::Mac mac_{};
};
