#pragma once

#include "texts/UComon.h"
#include "texts/ui/LanguageAware.h"
#include "update/EchoCheck.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// Step 4, Update Device: asks for the gateway's address, checks with echo requests that a device answers
// there, lets the user choose what to write, then writes the updater's job file and runs the updater.
// Its two pages share one window: a page change shows, hides and moves controls.
class TFBootTCP : public QDialog, public LanguageAware {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 350;
    static constexpr int ClientHeight = 233;

    // The main window's Start_Program: runs a program and waits for it.
    using StartProgram =
        std::function<LaunchOutcome(const QString &NomeSW, const QString &Parameter, bool tipo)>;

    // `ticks` replaces the system's tick count for the echo check (tests); empty for the real one.
    TFBootTCP(AppContext &context, StartProgram startProgram, QWidget *parent = nullptr,
              EchoCheck::Ticks ticks = {});
    ~TFBootTCP() override;

    void Set_Lang() override;

    // The four address boxes joined with ".", exactly as typed.
    QString addressText() const;
    // Writes the job file from the address boxes and the option boxes; reports a failure and returns false.
    bool Compile_XML_Parameter();

    bool Esegui_Ping = false; // the last completed check found the device

    // Offers a button beside the address that finds the devices on the cable; `find` opens that window and
    // calls back with the address the user took from it.
    using DeviceFinder = std::function<void(QWidget *parent, std::function<void(const QString &)> chosen)>;
    void setDeviceFinder(DeviceFinder find);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void LbButton1Click();
    void LbButton2Click();
    void LbButton4Click();
    void checkFinished(EchoCheck::Result result);
    void showResult(int text, const QColor &colour);

    AppContext &ctx_;
    StartProgram startProgram_;
    EchoCheck check_;

    QWidget *P_Title = nullptr;
    QWidget *P_Button = nullptr;
    QLabel *L_SW_Code = nullptr;
    QLabel *L_SW_Desc = nullptr;
    QLabel *L_IP_Address = nullptr;
    QLineEdit *E_IP1 = nullptr;
    QLineEdit *E_IP2 = nullptr;
    QLineEdit *E_IP3 = nullptr;
    QLineEdit *E_IP4 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *L_Ping = nullptr;
    QPushButton *Btn_Ping = nullptr;
    QPushButton *Btn_FindDevice = nullptr;
    DeviceFinder findDevice_;
    QLabel *LPing = nullptr;
    QPushButton *Btn_Cancel = nullptr;
    QPushButton *Btn_Next = nullptr;
    QLabel *L_Options = nullptr;
    QCheckBox *CB_Firmware = nullptr;
    QCheckBox *CB_Read_Firm = nullptr;
    QCheckBox *CB_Conf = nullptr;
    QCheckBox *CB_Read_Conf = nullptr;
    QPushButton *Btn_Update = nullptr;
};
