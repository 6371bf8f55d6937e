/*
 * Extracts each carried font into the working folder and adds it as a fontconfig application font;
 * the destructor clears the application fonts once any was added.
 */
#include "player/PrivateFonts.h"

#include "player/CarriedFiles.h"
#include "format/ArchiveNames.h"
#include "player/WorkFolder.h"

#include <QFile>
#include <fontconfig/fontconfig.h>

namespace ff::player {

PrivateFonts::~PrivateFonts()
{
    if (!m_installed.isEmpty())
        FcConfigAppFontClear(nullptr);
}

void PrivateFonts::install(PackageReader& reader, WorkFolder& work, const QStringList& fileNames)
{
    for (const QString& name : fileNames) {
        // The archive name is also the file's place in the working folder.
        const QString relative = QLatin1String(format::kFontFolder) + name;
        // An entry that fails to extract is skipped before fontconfig sees it.
        if (!ExtractEntry(reader, relative, work, relative))
            continue;
        const auto path = work.resolve(relative);
        const QByteArray file = QFile::encodeName(*path);
        // A file fontconfig rejects is skipped and stays out of installed().
        if (FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(file.constData())))
            m_installed << name;
    }
}

} // namespace ff::player
