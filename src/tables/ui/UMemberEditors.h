#pragma once

// The editors of the family's members as the main window keeps them: each created on first use (never at
// start-up), found by its window class name, opened from its hidden main-window button.

#include "texts/UComon.h"

#include <QHash>
#include <QLatin1StringView>
#include <QString>

#include <span>

class QDialog;
class QWidget;
class LanguageAware;

struct MemberButton {
    const char *button;          // the main window's hidden button
    QLatin1StringView className; // the editor it opens
};

class MemberEditors {
public:
    MemberEditors(AppContext &context, QWidget *owner) : ctx_(context), owner_(owner) {}

    // Every member button, in the order the main window creates its editors at start-up.
    static std::span<const MemberButton> buttons();

    // The editor of `className`, created now if it does not exist yet; nullptr for a class that is no
    // member.
    QDialog *editor(QLatin1StringView className);
    // The editor if it was created, as Change_Language addresses it.
    LanguageAware *existing(QLatin1StringView className) const;

private:
    AppContext &ctx_;
    QWidget *owner_;
    QHash<QString, QDialog *> editors_;
};
