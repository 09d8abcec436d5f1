#pragma once

#include <QString>

namespace mvt {

// What an update-check panel shows: its title, its text, the default button and, when a newer
// version can be downloaded, the alternate button. Texts from the service are shown as they are.
struct UpdatePanel
{
    QString title;
    QString text;
    QString defaultButton;
    QString alternateButton;

    bool operator==(const UpdatePanel &) const = default;
};

} // namespace mvt
