#pragma once

#include "texts/UComon.h"
#include "texts/ui/LanguageAware.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// Creates a configuration folder (with its bin folder) and makes it the active configuration.
class TFNew_Project : public QDialog, public LanguageAware {
    Q_OBJECT
public:
    // `setFiles` is the main window's Set_Files, run once the new configuration is active.
    TFNew_Project(AppContext &context, std::function<void()> setFiles, QWidget *parent = nullptr);

    void Set_Lang() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Btn_OK_Click();

    AppContext &ctx_;
    std::function<void()> setFiles_;
    QLabel *L_SW_Desc = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *E_New_Proj = nullptr;
    QPushButton *Btn_OK = nullptr;
    QPushButton *Btn_Cancel = nullptr;
};
