// The received list of the documents the depository sent: the input is the
// list's archive. It is unpacked the way the list check unpacks it, and its
// tables (ReportH.dbf, ReportP.dbf, table1.dbf) are read against the packages
// received here, for either channel. This process has no database: a row that
// names a hash is looked up in vain and refused with Exception, as any
// unreadable archive or table may be; anything else escaping, or a crash, is a
// finding. What is read must hold together: a Doc for every missing row, and
// the count of the missing packages, which are no more than the rows.

#include "FuzzSupport.h"

#include "core/Exceptions.h"
#include "core/files/ZipComponent.h"
#include "core/files/ZipUtils.h"
#include "documents/manager/DocumentListReading.h"
#include "documents/manager/ReceivedListArchive.h"
#include "xml/XMLDocHelper.h"
#include "xml/XmlNames.h"

#include <QDate>

namespace {

int ChildCount(xmlNodePtr node, const char* name)
{
    int count = 0;
    for (xmlNodePtr child = node ? node->children : nullptr; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE && NodeName(child) == QLatin1String(name))
            ++count;
    return count;
}

void CheckReading(TDocumentListReading& reading)
{
    if (!reading.xml || !reading.usable)
        return;
    xmlNodePtr root = reading.xml->Root();
    xmlNodePtr missed = nullptr;
    xmlNodePtr count = nullptr;
    for (xmlNodePtr child = root ? root->children : nullptr; child; child = child->next) {
        if (NodeName(child) == QLatin1String("MissedDocs"))
            missed = child;
        if (NodeName(child) == QLatin1String("MissedDocsCount"))
            count = child;
    }
    if (!missed)
        fuzz::Fail(QStringLiteral("no MissedDocs in the result"));
    if (count && NodeText(count).toInt() != int(reading.missed.size()))
        fuzz::Fail(QStringLiteral("MissedDocsCount %1 for %2 missing packages").arg(NodeText(count)).arg(reading.missed.size()));
    if (int(reading.missed.size()) > ChildCount(missed, "Doc"))
        fuzz::Fail(QStringLiteral("more missing packages than missing rows"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString run = fuzz::ProcessFolder() + QStringLiteral("/doclist");
    fuzz::EmptyFolder(run);
    const QString archive = run + QStringLiteral("/list.zip");
    const QString folder = run + QStringLiteral("/unzip");
    fuzz::WriteFile(archive, fuzz::Bytes(data, size));
    QStringList entries;
    try {
        ListZipEntries(archive, entries);
        UnzipToFolder(archive, folder);
    } catch (const Exception&) {
        FreeZipUtil();
        return 0;
    }
    FreeZipUtil();
    const TListTableFinder tables = [&](const QString& name) { return UnpackedTable(folder, entries, name); };
    for (const char* side : {"INT", "WEB"}) {
        try {
            TDocumentListReading reading =
                ReadDocumentList(tables, QLatin1String(side), QDate(2024, 3, 1), QDate(2024, 3, 3));
            CheckReading(reading);
        } catch (const Exception&) {
        }
    }
    return 0;
}
