/*
 * Shows the application's modal message boxes through QMessageBox. Each box is parented to the
 * top-level window of its owner object, so it appears over that window and blocks it. Every box
 * has a fixed English title, and both kinds of question make Yes the default button.
 */
#include "texts/ui/WidgetMessages.h"

#include <QMessageBox>
#include <QWidget>

namespace {
// Finds the parent for a box: a null owner or one that is not a widget gives no parent, and a
// child widget gives its top-level window.
QWidget *ownerWidget(QObject *owner)
{
    auto *widget = qobject_cast<QWidget *>(owner);
    return widget ? widget->window() : nullptr;
}
} // namespace

void WidgetMessages::error(QObject *owner, const QString &text)
{
    QMessageBox::critical(ownerWidget(owner), QStringLiteral("Error"), text, QMessageBox::Ok);
}

void WidgetMessages::information(QObject *owner, const QString &text)
{
    QMessageBox::information(ownerWidget(owner), QStringLiteral("Information"), text, QMessageBox::Ok);
}

void WidgetMessages::warning(QObject *owner, const QString &text)
{
    QMessageBox::warning(ownerWidget(owner), QStringLiteral("Warning"), text, QMessageBox::Ok);
}

bool WidgetMessages::question(QObject *owner, const QString &text, QuestionIcon icon)
{
    // The Warning choice sets both the icon and the title; any other choice shows the question
    // icon with the title Confirmation.
    QMessageBox box(icon == QuestionIcon::Warning ? QMessageBox::Warning : QMessageBox::Question,
                    icon == QuestionIcon::Warning ? QStringLiteral("Warning")
                                                  : QStringLiteral("Confirmation"),
                    text, QMessageBox::Yes | QMessageBox::No, ownerWidget(owner));
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

Messages::Answer WidgetMessages::questionYesNoCancel(QObject *owner, const QString &text)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirmation"), text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, ownerWidget(owner));
    box.setDefaultButton(QMessageBox::Yes);
    // Any result other than Yes or No, including the Cancel button, comes back as Cancel.
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}
