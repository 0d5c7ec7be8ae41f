// A collective-investment transfer instruction copied through the program as
// InstallProgram() installs it, with its real edit window. The transit
// documents' header page is not in this version, so the instruction's page
// cannot read the header it publishes: the copy is refused with that reason
// and taken back whole, every detail row of the registrar format with it,
// and the original keeps its rows. (The copy's rows themselves are shown
// where the copy statements are tested, below the window.)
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

TEST_F(FRCIInstructionCopy, WhileTheHeaderPageIsMissingTheCopyIsRefusedAndTakenBackWhole)
{
    EditWindowAnswers editWindow;
    const QString file = Write(QStringLiteral("instruction.xml"),
                               QByteArray("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>")
                                   + UnicodeToAnsi(FRCIInstructionText()));
    int source = 0;
    int documents = 0;
    int detailRows = 0;
    Walk([&](TfrmMain&) {
        DocManager().LoadOrderFile(file);
        source = LastDocId();
        documents = Scalar(QStringLiteral("select count(*) from documents")).toInt();
        detailRows = Scalar(QStringLiteral("select (select count(*) from pg_id) + (select count(*) from pg_account) + "
                                           "(select count(*) from pg_person_dtl_info)"))
                         .toInt();
        DocManager().CopyDoc(source);
    });
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("Страница заголовка транзитного документа не передала свои параметры")});
    EXPECT_EQ(LastDocId(), source);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from documents")).toInt(), documents);
    EXPECT_EQ(Scalar(QStringLiteral("select (select count(*) from pg_id) + (select count(*) from pg_account) + "
                                    "(select count(*) from pg_person_dtl_info)"))
                  .toInt(),
              detailRows);
    const QString rows = Rows(CurrentVersion(source));
    EXPECT_TRUE(rows.contains(QStringLiteral("IDMR1"))) << rows.toStdString();
    EXPECT_EQ(Chains(CurrentVersion(source)), QStringLiteral("Консультант > Старший консультант"));
}

} // namespace
