/*
 * A final UrlOpener that overrides open for a given URL.
 */
#pragma once

#include "platform/Seams.h"

class DesktopUrlOpener final : public UrlOpener {
public:
    void open(const QUrl &url) override;
};
