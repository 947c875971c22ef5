#pragma once

// "Devices on the network": finds the PROFINET devices on the interface the user chose and, each step
// confirmed first, flashes a device's LED, gives it a station name or an address. Never freezes: every
// request runs asynchronously, and nothing is sent but on the user's action.

#include "dcp/DcpClient.h"
#include "texts/UComon.h"

#include <QDialog>

#include <functional>
#include <memory>

class DcpDeviceModel;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;

class DeviceDiscoveryDialog : public QDialog {
    Q_OBJECT
public:
    using TransportFactory = std::function<std::unique_ptr<DcpTransport>()>;

    struct Setup {
        QStringList interfaces;         // the interfaces offered; cableInterfaces() for the real ones
        TransportFactory makeTransport; // a helper-program transport, or a test's
        int identifyTimeoutMs = 2000;
        int setTimeoutMs = 2000;
    };

    DeviceDiscoveryDialog(AppContext &context, Setup setup, QWidget *parent = nullptr);
    ~DeviceDiscoveryDialog() override;

    // The Ethernet interfaces of this computer that are up, loopback left out.
    static QStringList cableInterfaces();

    // Offers "Use this address", which hands the chosen device's address to `chosen` and closes.
    void offerAddressChoice(std::function<void(const QString &)> chosen);

private:
    void Btn_Identify_Click();
    void Btn_Flash_Click();
    void Btn_AssignName_Click();
    void Btn_AssignAddress_Click();
    void Btn_UseAddress_Click();
    void ensureOpen(std::function<void()> then);
    void startIdentify();
    void onSetFinished(const DcpClient::Answer &answer);
    void updateButtons();
    std::optional<Dcp::Device> selectedDevice() const;
    // The active configuration's communication parameters (station name, address, mask, gateway), as typed.
    QStringList configurationValues() const;
    void showStatus(const QString &text, bool problem = false);

    AppContext &ctx_;
    Setup setup_;
    std::unique_ptr<DcpTransport> transport_;
    std::unique_ptr<DcpClient> client_;
    QString openInterface_;
    std::function<void()> afterOpen_;
    std::function<void(const QString &)> addressChosen_;
    std::function<void(const DcpClient::Answer &)> afterSet_;
    QTimer *progressTimer_ = nullptr;
    int progressElapsed_ = 0;

    DcpDeviceModel *model_ = nullptr;
    QSortFilterProxyModel *proxy_ = nullptr;

    QComboBox *E_Interface = nullptr;
    QPushButton *Btn_Identify = nullptr;
    QProgressBar *PB_Identify = nullptr;
    QLineEdit *E_Filter = nullptr;
    QTableView *G_Devices = nullptr;
    QLabel *L_Status = nullptr;
    QPushButton *Btn_Flash = nullptr;
    QPushButton *Btn_AssignName = nullptr;
    QPushButton *Btn_AssignAddress = nullptr;
    QPushButton *Btn_UseAddress = nullptr;
    QPushButton *Btn_Close = nullptr;

    friend class TestDeviceDiscovery;
};

// The small form behind "Assign name..." and "Assign address...": the values, offered from the active
// configuration, and whether they are kept after a power cycle. Letters typed in upper case are offered in
// lower case: a station name is sent as it may stand, never as typed.
class DcpAssignDialog : public QDialog {
    Q_OBJECT
public:
    enum class Kind { Name, Address };
    DcpAssignDialog(Kind kind, const QStringList &values, QWidget *parent = nullptr);

    QStringList values() const;
    bool permanent() const;
    // Empty when the values may be sent, else what is wrong with them.
    QString problem() const;

private:
    Kind kind_;
    QList<QLineEdit *> edits_;
    QCheckBox *C_Permanent = nullptr;
    QLabel *L_Problem = nullptr;
    QPushButton *Btn_OK = nullptr;
};
