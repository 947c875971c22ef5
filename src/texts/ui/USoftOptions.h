#pragma once

#include "texts/UComon.h"
#include "texts/ui/LanguageAware.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;

// The Options dialog: the user-interface language, permission to use the internet, the periodic
// new-version check and a check at once. Two further pages (advanced functions, grid settings) are
// hidden in this variant, but their check boxes still carry the flags through.
class TFSoftOptions : public QDialog, public LanguageAware {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 509;
    static constexpr int ClientHeight = 373;
    static constexpr int SlotsPerPage = 6;

    // `changeLanguage` is the main window's Change_Language, which gives every window (this one too) the
    // texts now in the table; `switchUpdateTimer` switches the main window's timer by the internet flags.
    TFSoftOptions(AppContext &context, std::function<void()> changeLanguage,
                  std::function<void()> switchUpdateTimer, QWidget *parent = nullptr);

    void Set_Lang() override;

    // Opens the advanced functions dialog; set by whoever creates that dialog. Its page is hidden here.
    std::function<void()> openAdvanceFunctions;

    QStringList SL_Languages;
    int Show_Page = 1;
    QString Language_In_Use;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void Create_Lang_List();
    void Update_Lang_Page(int Num_Page);
    void Update_CheckBox();
    void LangClick(int slot);
    void Btn_NextClick(QPushButton *sender);
    void Btn_OKClick();
    void Btn_Check_UpdateClick();
    void LL_Check_UpdateLinkClick();
    void showCheckResult();
    int pageCount() const { return int((SL_Languages.size() + SlotsPerPage - 1) / SlotsPerPage); }
    void updatePageCaptions();

    AppContext &ctx_;
    std::function<void()> changeLanguage_;
    std::function<void()> switchUpdateTimer_;

    QLabel *L_SW_Desc = nullptr;
    QTabWidget *PC_Options = nullptr;
    QWidget *TS_Language = nullptr;
    QWidget *TS_Con_Options = nullptr;
    QWidget *TS_AdvanceFunctions = nullptr;
    QWidget *TS_Soft_Settings = nullptr;

    QLabel *L_Sel_Lang = nullptr;
    QLabel *I_L[SlotsPerPage] = {};
    QLabel *L_L[SlotsPerPage] = {};
    QLabel *L_Page_Lang = nullptr;
    QPushButton *Btn_Prev = nullptr;
    QPushButton *Btn_Next = nullptr;

    QCheckBox *CB_En_Con = nullptr;
    QCheckBox *CB_Update = nullptr;
    QPushButton *Btn_Check_Update = nullptr;
    QLabel *LL_Check_Update = nullptr;

    QPushButton *Btn_Advance_Functions = nullptr;
    QCheckBox *CB_Soft_Set_Jump_Table = nullptr;
    QCheckBox *CB_DoubleClick_Auto_Size = nullptr;

    QPushButton *Btn_OK = nullptr;
    QPushButton *Btn_Cancel = nullptr;

    // The check started by Btn_Check_Update: whether one runs, which showing it belongs to (a reply for
    // an earlier showing is dropped), and what the last one found.
    enum class CheckResult { None, Newer, NoUpdate };
    bool checkRunning_ = false;
    quint64 showing_ = 0;
    CheckResult checkResult_ = CheckResult::None;
};
