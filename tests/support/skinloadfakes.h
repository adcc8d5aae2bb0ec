// Fakes of the skin browser's own seams: the link opener and the drive list's
// volumes and places, beside the shared ones of fakes.h. Each installs itself for its
// lifetime.
#pragma once

#include "skinload/filelists.h"
#include "skinload/links.h"
#include "tests/support/fakes.h"

#include <QList>
#include <QUrl>

namespace Dialmere::SkinLoad {

// Opens nothing: notes each address handed to the desktop.
class FakeOpener : public Links::Opener {
public:
    bool open(const QUrl& url) override {
        opened.append(url);
        return true;
    }
    QList<QUrl> opened;

private:
    App::Seams::Scoped<Links::Opener> m_installed{*this};
};

// The drives a test names instead of the system's mounts.
class FakeVolumes : public VolumeSource {
public:
    explicit FakeVolumes(QList<Volume> list = {}) : drives(std::move(list)) {}
    QList<Volume> volumes() override { return drives; }
    QList<Volume> drives;

private:
    App::Seams::Scoped<VolumeSource> m_installed{*this};
};

// The named places a test gives instead of the user's; none by default, so
// the drive list holds only the drives.
class FakePlaces : public PlaceSource {
public:
    explicit FakePlaces(Places places = {}) : folders(std::move(places)) {}
    Places places() override { return folders; }
    Places folders;

private:
    App::Seams::Scoped<PlaceSource> m_installed{*this};
};

} // namespace Dialmere::SkinLoad
