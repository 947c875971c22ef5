#pragma once

#include "texts/UComon.h"

#include <QDialog>

class QLabel;
class QPushButton;

// The About dialog. Its captions are fixed English; it does not follow a language change.
class TFAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFAbout(AppContext &context, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AppContext &ctx_;
    QLabel *I_Logo = nullptr;
    QLabel *L_Software = nullptr;
    QLabel *L_Description = nullptr;
    QLabel *L_Code = nullptr;
    QLabel *L_Version = nullptr;
    QLabel *L_Doc_Code = nullptr;
    QLabel *L_Code_V = nullptr;
    QLabel *L_Version_V = nullptr;
    QLabel *L_Doc_Code_V = nullptr;
    QLabel *L_Web = nullptr;
    QPushButton *Btn_OK = nullptr;
};
