#pragma once

// A window that copies its texts from the text table into its controls, at creation and again when the
// user changes the language.
class LanguageAware {
public:
    virtual ~LanguageAware() = default;
    virtual void Set_Lang() = 0;
};
