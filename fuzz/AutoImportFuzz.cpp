// The directory update ("update.xml") that the participant's program leaves in
// OUTBOX, as the automatic import prepares it: the input is the file, in a
// folder that holds two files it may name (one in a sub-folder) and a link
// leading out of the folder to a file beside it. Every file the update names
// is written into it; whatever it names outside the folder counts as missing.
// What may be refused raises Exception; anything else escaping, or a crash,
// is a finding.

#include "FuzzSupport.h"

#include "core/Exceptions.h"
#include "exchange/autoie/UpdateXMLPreparer.h"

#include <QDir>
#include <QFile>

namespace {

const QByteArray kOutside = QByteArrayLiteral("outside the folder");

// The update's folder, made afresh: a.txt, sub/b.txt and out.txt, a link to ../secret.txt.
QString Folder()
{
    const QString root = fuzz::ProcessFolder() + QStringLiteral("/autoie");
    fuzz::EmptyFolder(root);
    const QString folder = root + QStringLiteral("/doc");
    QDir().mkpath(folder + QStringLiteral("/sub"));
    fuzz::WriteFile(folder + QStringLiteral("/a.txt"), QByteArrayLiteral("first file"));
    fuzz::WriteFile(folder + QStringLiteral("/sub/b.txt"), QByteArrayLiteral("second file"));
    fuzz::WriteFile(root + QStringLiteral("/secret.txt"), kOutside);
    QFile::link(root + QStringLiteral("/secret.txt"), folder + QStringLiteral("/out.txt"));
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Made afresh for each input: the preparer writes beside the update.
    const QString update = Folder() + QStringLiteral("/update.xml");
    fuzz::WriteFile(update, fuzz::Bytes(data, size));
    try {
        PrepareUpdateFile(update);
    } catch (const Exception&) {
    }
    return 0;
}
