// The covering letter ("winf.xml") of an OUTBOX sub-folder, as the automatic
// import reads it into the items of a turn: the input is the letter, in a
// folder that holds two files it may name (one in a sub-folder) and a link
// leading out of the folder to a file beside it. The harness runs without a
// database: the parts that look a recipient up or list the group (a letter
// with an account or with SEND_TO_CONTRAGENTS) meet a thread without its data
// module and are refused like any other failure of the letter.
//
// What may be refused raises Exception; anything else escaping, a crash, or an
// item whose file lies outside the letter's folder is a finding.

#include "FuzzSupport.h"

#include "core/Exceptions.h"
#include "exchange/autoie/DocItems.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The letter's folder, made once: a.txt, sub/b.txt and out.txt, a link to ../secret.txt.
QString Folder()
{
    static const QString folder = [] {
        const QString root = fuzz::ProcessFolder() + QStringLiteral("/letter");
        fuzz::EmptyFolder(root);
        const QString made = root + QStringLiteral("/doc");
        QDir().mkpath(made + QStringLiteral("/sub"));
        fuzz::WriteFile(made + QStringLiteral("/a.txt"), QByteArrayLiteral("first file"));
        fuzz::WriteFile(made + QStringLiteral("/sub/b.txt"), QByteArrayLiteral("second file"));
        fuzz::WriteFile(root + QStringLiteral("/secret.txt"), QByteArrayLiteral("outside the folder"));
        QFile::link(root + QStringLiteral("/secret.txt"), made + QStringLiteral("/out.txt"));
        return QFileInfo(made).canonicalFilePath();
    }();
    return folder;
}

void CheckInside(const QString& folder, const TDocItemPart* part)
{
    if (!part)
        return;
    const QString file = QFileInfo(part->FileName).canonicalFilePath();
    if (!file.startsWith(folder + QLatin1Char('/')))
        fuzz::Fail(QStringLiteral("an item's file lies outside the letter's folder: ") + part->FileName);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString folder = Folder();
    const QString letter = folder + QStringLiteral("/winf.xml");
    fuzz::WriteFile(letter, fuzz::Bytes(data, size));
    TDocList list;
    try {
        ReadCoveringLetter(letter, list);
    } catch (const Exception&) {
        if (list.Count() != 0)
            fuzz::Fail(QStringLiteral("a refused letter left items"));
        return 0;
    }
    for (int i = 0; i < list.Count(); ++i) {
        TDocItem& item = list.Items(i);
        CheckInside(folder, item.MainDocItemPart.get());
        for (const auto& part : item.DocItemPartList)
            CheckInside(folder, part.get());
    }
    return 0;
}
