/*
 * Drives the device discovery dialog end to end over a fake cable. The dialog builds its transport
 * through Setup::makeTransport, which hands back a FakeDcpTransport whose answer callback lets
 * Cable reply to each Identify and Set frame with device-side frames. Tests click the dialog's
 * named widgets, wait for the status label, and read the table's model, the sent frames and the
 * texts of the scripted message box. Confirmations are answered through world.messages.answers,
 * set before the click that asks them.
 */
#include "FakeDcpTransport.h"
#include "dcp/DcpTexts.h"
#include "dcp/ui/DcpDeviceModel.h"
#include "dcp/ui/UDeviceDiscovery.h"
#include "params/ParGen.h"
#include "support/ModalDialogs.h"
#include "support/TestDoubles.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace Dcp;

namespace {

constexpr Mac gatewayMac{0x00, 0x0e, 0xcf, 0x00, 0x00, 0x07};
constexpr Mac plcMac{0x00, 0x0e, 0xcf, 0x00, 0x00, 0x01};
constexpr Mac panelMac{0x00, 0x0e, 0xcf, 0x00, 0x00, 0x09};

Device device(const Mac &mac, const QByteArray &name, quint16 vendor, quint16 id, quint32 address)
{
    Device d;
    d.mac = mac;
    d.hasStationName = true;
    d.stationName = name;
    d.hasDeviceId = true;
    d.vendorId = vendor;
    d.deviceId = id;
    d.hasRole = true;
    d.role = Role::IoDevice;
    d.hasIp = true;
    d.ip = {address, 0xffffff00, 0xc0a80001};
    return d;
}

// Three devices that answer Identify, and answer every Set with `setError`.
struct Cable {
    quint8 setError = 0;
    // The first device is the configurator's own kind of gateway, with no name and address 0, so
    // it serves both the naming test and the disabled Use Address button.
    QList<Device> devices{device(gatewayMac, "", DcpDeviceModel::OwnVendorId, DcpDeviceModel::OwnDeviceId, 0),
                          device(plcMac, "plc-1", 0x002a, 0x0101, 0xc0a80002),
                          device(panelMac, "panel", 0x011e, 0x0a01, 0xc0a80003)};

    // An Identify gets one response per device, addressed to the requester with its Xid; a Set
    // gets one result echoing the first item's option and suboption with setError. Any other frame
    // ID gets no reply.
    QList<QByteArray> answer(const QByteArray &bytes) const
    {
        const auto frame = parseFrame(bytes);
        QList<QByteArray> replies;
        if (frame->frameId == FrameIdIdentifyRequest) {
            for (const Device &d : devices)
                replies.append(identifyResponse(d, frame->source, frame->xid));
        } else if (frame->frameId == FrameIdGetSet) {
            const auto request = parseSetRequest(*frame);
            replies.append(setResponse(frame->destination, frame->source, frame->xid,
                                       {{request->items[0].option, request->items[0].suboption, setError}}));
        }
        return replies;
    }
};

} // namespace

class TestDeviceDiscovery : public QObject {
    Q_OBJECT

    struct Fixture {
        TestWorld world;
        Cable cable;
        FakeDcpTransport *transport = nullptr; // owned by the dialog
        // Read when the dialog asks for a transport, not when the Fixture is built, so a test can
        // set it afterwards, before clicking Identify.
        bool denied = false;
        std::unique_ptr<DeviceDiscoveryDialog> dialog;

        Fixture()
        {
            DeviceDiscoveryDialog::Setup setup;
            setup.interfaces = {QStringLiteral("veth0"), QStringLiteral("veth1")};
            // Short timeouts keep each Identify and Set to a fraction of a second.
            setup.identifyTimeoutMs = 150;
            setup.setTimeoutMs = 300;
            // The lambdas capture `this`, so the Fixture must stay where it was built; transport
            // points at the latest transport made and stays null until the dialog first asks for
            // one.
            setup.makeTransport = [this] {
                auto t = std::make_unique<FakeDcpTransport>();
                t->denied = denied;
                t->answer = [this](const QByteArray &frame) { return cable.answer(frame); };
                transport = t.get();
                return t;
            };
            dialog = std::make_unique<DeviceDiscoveryDialog>(world.context, setup);
        }
        // Stops the whole run with qFatal when a named child is missing, rather than failing later
        // on a null pointer.
        template <typename T> T *child(const char *name) const
        {
            auto *w = dialog->findChild<T *>(QLatin1String(name));
            if (!w)
                qFatal("no %s", name);
            return w;
        }
        QString status() const { return child<QLabel>("L_Status")->text(); }
        QAbstractItemModel *rows() const { return child<QTableView>("G_Devices")->model(); }
        // Clicks Identify and polls until the status says the scan has ended, with answers or with
        // none.
        void identify()
        {
            QTest::mouseClick(child<QPushButton>("Btn_Identify"), Qt::LeftButton);
            QTRY_VERIFY(status().contains(QLatin1String("answered")) ||
                        status().contains(QLatin1String("No device")));
        }
        // Searches the model as currently sorted and filtered for the row whose MAC column shows
        // `mac`.
        void select(const QString &mac)
        {
            auto *view = child<QTableView>("G_Devices");
            for (int r = 0; r < view->model()->rowCount(); ++r) {
                if (view->model()->index(r, DcpDeviceModel::Mac).data().toString() == mac) {
                    view->selectRow(r);
                    return;
                }
            }
            qFatal("no row of %s", qPrintable(mac));
        }
    };

private slots:
    void identifyListsSortsFiltersAndMarksTheGateway()
    {
        Fixture f;
        // The tester checks the model's signals and indexes through every sort and filter below.
        QAbstractItemModelTester tester(f.rows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        f.child<QComboBox>("E_Interface")->setCurrentIndex(1);
        f.identify();
        QCOMPARE(f.transport->opened_, QStringLiteral("veth1"));
        QCOMPARE(f.rows()->rowCount(), 3);
        QCOMPARE(f.status(), QStringLiteral("3 device(s) answered on veth1."));
        // Sorted by MAC at first; a click on the name column sorts by name.
        QCOMPARE(f.rows()->index(0, DcpDeviceModel::Mac).data().toString(),
                 QStringLiteral("00:0e:cf:00:00:01"));
        // Descending by name puts "plc-1" before "panel" and the gateway's empty name last.
        f.child<QTableView>("G_Devices")->sortByColumn(DcpDeviceModel::Name, Qt::DescendingOrder);
        QCOMPARE(f.rows()->index(0, DcpDeviceModel::Name).data().toString(), QStringLiteral("plc-1"));
        // The gateway of this configurator's kind stands out, the others do not.
        for (int r = 0; r < 3; ++r) {
            // Only the device whose vendor column reads 0x0A5C, the gateway built with
            // OwnVendorId, has a bold MAC cell.
            const bool own =
                f.rows()->index(r, DcpDeviceModel::Vendor).data().toString() == QLatin1String("0x0A5C");
            QCOMPARE(f.rows()->index(r, DcpDeviceModel::Mac).data(Qt::FontRole).value<QFont>().bold(), own);
        }
        // The filter ignores case: "PANEL" leaves only the device named "panel".
        f.child<QLineEdit>("E_Filter")->setText(QStringLiteral("PANEL"));
        QCOMPARE(f.rows()->rowCount(), 1);
        QCOMPARE(f.rows()->index(0, DcpDeviceModel::Address).data().toString(),
                 QStringLiteral("192.168.0.3"));
    }

    void assignNameOffersTheConfigurationsNameInLowerCase()
    {
        Fixture f;
        // The configuration's ParGen.xml supplies PROFINET_NAME_STA "Line2-GW", which the form
        // must offer in lower case.
        f.world.state.ProjectDir = f.world.path(QStringLiteral("PROJECTS/Line2"));
        QDir().mkpath(f.world.state.ProjectDir);
        f.world.state.ParGenFile = f.world.state.ProjectDir + QStringLiteral("/ParGen.xml");
        ParGen::Texts texts = ParGen::newConfigurationTexts();
        texts[ParGen::index(ParGen::Key::PROFINET_NAME_STA)] = QStringLiteral("Line2-GW");
        QVERIFY(ParGen::saveParGen(f.world.state.ParGenFile, texts));
        f.identify();
        f.select(QStringLiteral("00:0e:cf:00:00:07"));
        // Answers yes to the confirmation asked after the form is accepted; the form itself is
        // handled inside withModal.
        f.world.messages.answers = {true};
        withModal([&] { QTest::mouseClick(f.child<QPushButton>("Btn_AssignName"), Qt::LeftButton); },
                  [&](QDialog *form) {
                      auto *edit = form->findChild<QLineEdit *>(QStringLiteral("E_StationName"));
                      QCOMPARE(edit->text(), QStringLiteral("line2-gw"));
                      // Unchecking Permanent makes the request temporary, which both the
                      // question's wording and the qualifier sent reflect.
                      form->findChild<QCheckBox *>(QStringLiteral("C_Permanent"))->setChecked(false);
                      form->accept();
                  });
        QTRY_VERIFY(f.status().contains(QLatin1String(": ok")));
        QCOMPARE(
            f.world.messages.texts().value(0),
            QStringLiteral("Give the device 00:0e:cf:00:00:07 the station name \"line2-gw\" until its next "
                           "power cycle?"));
        const auto request = parseSetRequest(*parseFrame(f.transport->sent.last()));
        QCOMPARE(request->items[0].value, QByteArray("line2-gw"));
        QCOMPARE(request->items[0].qualifier, quint16(Storage::Temporary));
        // The cable never renames its device, so the new name in the table comes from the dialog
        // updating its own row after the ok answer; the row is looked up again by MAC.
        f.select(QStringLiteral("00:0e:cf:00:00:07"));
        QCOMPARE(f.rows()
                     ->index(f.child<QTableView>("G_Devices")->currentIndex().row(), DcpDeviceModel::Name)
                     .data()
                     .toString(),
                 QStringLiteral("line2-gw"));
    }

    // Every Set is answered with error 6. Refusing the confirmation must leave the sent count
    // unchanged; confirming sends exactly one frame, and its refusal appears in the status.
    void nothingIsSentUnconfirmedAndRefusalsAreShown()
    {
        Fixture f;
        f.cable.setError = 6;
        f.identify();
        f.select(QStringLiteral("00:0e:cf:00:00:01"));
        const int sentBefore = f.transport->sent.size();
        f.world.messages.answers = {false};
        QTest::mouseClick(f.child<QPushButton>("Btn_Flash"), Qt::LeftButton);
        QCOMPARE(f.transport->sent.size(), sentBefore);
        f.world.messages.answers = {true};
        QTest::mouseClick(f.child<QPushButton>("Btn_Flash"), Qt::LeftButton);
        QTRY_COMPARE(f.status(), QStringLiteral("Device 00:0e:cf:00:00:01: in operation"));
        QCOMPARE(f.transport->sent.size(), sentBefore + 1);
    }

    // The fake refuses to open; the dialog shows the fixed no-permission text during the click and
    // leaves Identify enabled.
    void withoutTheCapabilityTheWindowSaysWhatToDo()
    {
        Fixture f;
        f.denied = true;
        QTest::mouseClick(f.child<QPushButton>("Btn_Identify"), Qt::LeftButton);
        QCOMPARE(f.status(), QString::fromLatin1(DcpTexts::NoPermission));
        QVERIFY(f.child<QPushButton>("Btn_Identify")->isEnabled());
    }

    // offerAddressChoice registers the callback that Use Address calls with the selected device's
    // address text.
    void useAddressHandsTheDevicesAddressBack()
    {
        Fixture f;
        QString chosen;
        f.dialog->offerAddressChoice([&](const QString &address) { chosen = address; });
        f.identify();
        f.select(QStringLiteral("00:0e:cf:00:00:07"));
        QVERIFY(!f.child<QPushButton>("Btn_UseAddress")->isEnabled()); // 0.0.0.0 is no address to use
        f.select(QStringLiteral("00:0e:cf:00:00:09"));
        QTest::mouseClick(f.child<QPushButton>("Btn_UseAddress"), Qt::LeftButton);
        QCOMPARE(chosen, QStringLiteral("192.168.0.3"));
    }

    // kind picks the form: a name form with one edit or an address form with three; typed text
    // goes into the edits in order, values is what the form returns and okEnabled whether OK may
    // be pressed.
    void assignForms_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<bool>("okEnabled");
        QTest::newRow("upper case offered in lower case")
            << int(DcpAssignDialog::Kind::Name) << QStringList{"PLC-A"} << QStringList{"plc-a"} << true;
        QTest::newRow("a name that breaks a rule")
            << int(DcpAssignDialog::Kind::Name) << QStringList{"port-001"} << QStringList{"port-001"}
            << false;
        QTest::newRow("sound address")
            << int(DcpAssignDialog::Kind::Address) << QStringList{"10.0.0.9", "255.0.0.0", "0.0.0.0"}
            << QStringList{"10.0.0.9", "255.0.0.0", "0.0.0.0"} << true;
        QTest::newRow("bad mask") << int(DcpAssignDialog::Kind::Address)
                                  << QStringList{"10.0.0.9", "255.0.0", "0.0.0.0"}
                                  << QStringList{"10.0.0.9", "255.0.0", "0.0.0.0"} << false;
    }
    void assignForms()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, typed);
        QFETCH(QStringList, values);
        QFETCH(bool, okEnabled);
        // Every edit starts empty, so only the typed text counts.
        DcpAssignDialog form(DcpAssignDialog::Kind(kind), QStringList(typed.size(), QString()));
        const QList<QLineEdit *> edits = form.findChildren<QLineEdit *>();
        QCOMPARE(edits.size(), typed.size());
        for (int i = 0; i < edits.size(); ++i)
            QTest::keyClicks(edits[i], typed[i]);
        QCOMPARE(form.values(), values);
        QCOMPARE(form.findChild<QPushButton *>(QStringLiteral("Btn_OK"))->isEnabled(), okEnabled);
    }
};

// QTEST_MAIN creates a full application, which the widgets need.
QTEST_MAIN(TestDeviceDiscovery)
#include "tst_dcp_window.moc"
