#pragma once

// Driving modal dialogs from a test: a dialog's exec() runs its own event loop, so the test's steps run
// from a timer inside it.

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QtTest>

#include <functional>

// Runs `whileOpen` on the modal dialog that `trigger` opens; a dialog still open afterwards is cancelled.
inline void withModal(const std::function<void()> &trigger, const std::function<void(QDialog *)> &whileOpen)
{
    bool ran = false;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        ran = true;
        whileOpen(dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
    trigger();
    QVERIFY(ran);
}
