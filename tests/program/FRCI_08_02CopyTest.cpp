// A collective-investment transfer instruction copied through the program as
// InstallProgram() installs it, with its real edit window: the copy opens
// over the transit header page and the instruction's page, takes every detail
// row of the registrar format, and the original keeps its own.
#include "ProgramWalkSupport.h"

#include "core/text/CodePages.h"
#include "documents/manager/DocManager.h"

#include "EditWindowAnswers.h"
#include "../unloaders/FRCI_08_02InstructionSupport.h"

namespace {

class FRCIInstructionCopy : public ProgramWalk
{
protected:
    int CurrentVersion(int doc)
    {
        return Scalar(QStringLiteral("select coalesce(max(tranzit_doc_id), 0) from tranzit_docs where doc_id = %1 and "
                                     "is_current = 'Y'")
                          .arg(doc))
            .toInt();
    }
    QString Rows(int version) { return Scalar(FRCIInstructionRowsSql().arg(version)).toString(); }
    QString Chains(int version) { return Scalar(FRCIConsultantChainsSql().arg(version)).toString(); }
};

TEST_F(FRCIInstructionCopy, TheCopyTakesEveryDetailRowAndTheOriginalKeepsItsOwn)
{
    EditWindowAnswers editWindow;
    const QString file = Write(QStringLiteral("instruction.xml"),
                               QByteArray("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>")
                                   + UnicodeToAnsi(FRCIInstructionText()));
    int source = 0;
    int documents = 0;
    int detailRows = 0;
    const QString detailCount = QStringLiteral("select (select count(*) from pg_id) + (select count(*) from pg_account) + "
                                               "(select count(*) from pg_person_dtl_info)");
    Walk([&](TfrmMain&) {
        DocManager().LoadOrderFile(file);
        source = LastDocId();
        documents = Scalar(QStringLiteral("select count(*) from documents")).toInt();
        detailRows = Scalar(detailCount).toInt();
        DocManager().CopyDoc(source);
    });
    // The copy is checked as it opens: the loaded instruction lacks what the
    // user fills before sending, and the check says so.
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("При проверке обнаружены ошибки, без устранения которых "
                                                         "документ может быть не принят к исполнению.")});
    const int copy = LastDocId();
    ASSERT_NE(copy, source);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from documents")).toInt(), documents + 1);
    EXPECT_EQ(Scalar(detailCount).toInt(), 2 * detailRows) << "the copy has every detail row of the original";
    for (const int doc : {source, copy}) {
        SCOPED_TRACE(doc);
        const QString rows = Rows(CurrentVersion(doc));
        EXPECT_TRUE(rows.contains(QStringLiteral("IDMR1"))) << rows.toStdString();
        EXPECT_EQ(Chains(CurrentVersion(doc)), QStringLiteral("Консультант > Старший консультант"));
    }
}

} // namespace
