// A collective-investment transfer instruction copied through the program as
// InstallProgram() installs it: the copy keeps the body, every detail row and
// the chain of consultants, hung by the copy's own rows.
#include "ProgramWalkSupport.h"

#include "core/text/CodePages.h"
#include "documents/manager/DocManager.h"

#include "../documents/fakes/FakeEditOrderRuler.h"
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

TEST_F(FRCIInstructionCopy, TheCopyKeepsEveryRowAndTheConsultantsChainOnItsOwnRows)
{
    FakeEditOrderRuler editWindow;
    const QString file = Write(QStringLiteral("instruction.xml"),
                               QByteArray("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>")
                                   + UnicodeToAnsi(FRCIInstructionText()));
    int source = 0;
    int copied = 0;
    Walk([&](TfrmMain&) {
        DocManager().LoadOrderFile(file);
        source = LastDocId();
        EXPECT_TRUE(DocManager().CopyDoc(source));
        copied = LastDocId() > source ? LastDocId() : 0;
    });
    ASSERT_GT(copied, 0) << MessageTexts().join(QLatin1Char('/')).toStdString();
    const int from = CurrentVersion(source);
    const int to = CurrentVersion(copied);
    ASSERT_GT(to, 0);
    const QString rows = Rows(from);
    EXPECT_TRUE(rows.contains(QStringLiteral("IDMR1"))) << rows.toStdString();
    EXPECT_EQ(Rows(to), rows);
    EXPECT_EQ(Chains(to), QStringLiteral("Консультант > Старший консультант"));
}

} // namespace
