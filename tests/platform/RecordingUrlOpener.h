#pragma once

#include "platform/UrlOpener.h"

#include <QList>
#include <QUrl>

namespace mvt::test {

// Stands in for the browser (the test installs it): every URL handed over is recorded, none is opened.
class RecordingUrlOpener : public UrlOpener
{
public:
    bool openUrl(const QUrl &url) override
    {
        opened << url;
        return true;
    }

    QList<QUrl> opened;
};

} // namespace mvt::test
