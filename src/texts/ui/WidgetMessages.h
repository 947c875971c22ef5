#pragma once

#include "platform/Seams.h"

// Modal message boxes of the desktop, with the system's icons.
class WidgetMessages final : public Messages {
public:
    void error(QObject *owner, const QString &text) override;
    void information(QObject *owner, const QString &text) override;
    void warning(QObject *owner, const QString &text) override;
    bool question(QObject *owner, const QString &text, QuestionIcon icon) override;
    Answer questionYesNoCancel(QObject *owner, const QString &text) override;
};
