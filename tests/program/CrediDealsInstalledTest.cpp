// The credit deals' processing as InstallProgram() installs it: the edit
// window's deal command reaches the deal's own processing, and the import's
// post-processing of a received letter records the letter's code.
#include "../documents/DocumentsTestSupport.h"

#include "ErrorOf.h"
#include "core/text/CodePages.h"
#include "documents/ports/CrediDealOrders.h"
#include "import/PostProcessors.h"
#include "program/InstallProgram.h"

#include <QSqlQuery>

namespace {

class CrediDealsInstalled : public DocumentsTest
{
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        InstallProgram();
    }
};

TEST_F(CrediDealsInstalled, TheDealCommandReachesTheDealsProcessing)
{
    // A deal in default whose settlement agreement has not told the participant's side.
    const int deal = AddDocument(QStringLiteral("CRDDEAL"));
    Exec(QStringLiteral("insert into rc_credi_deal (doc_id, reference, credi_deal_type, status_code) "
                        "values (%1, 'REF0001', 'RATED', 'DFL')")
             .arg(deal));
    EXPECT_EQ(ErrorOf([&] { CrediDealOrders().MakeCrediDealOrders(deal, 2); }),
              QStringLiteral("Тип депонента не определен!"));
}

TEST_F(CrediDealsInstalled, TheImportsPostProcessingRecordsAReceivedLettersCode)
{
    const int letter = AddDocument(QStringLiteral("INFOREPO"), QStringLiteral("RECEIVED"));
    const QByteArray html =
        UnicodeToAnsi(QStringLiteral("<html><head><META NAME=\"DOC_CODE\" CONTENT=\"DEAL_REG\"></head><body>Письмо</body></html>"));
    QSqlQuery q(db());
    q.prepare(QStringLiteral("insert into files (file_name, file_type, file_body, compressed) "
                             "values ('letter.htm', 'HTML', ?, 'N') returning file_id"));
    q.addBindValue(html);
    ASSERT_TRUE(q.exec() && q.next());
    Exec(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (%1, %2, 'DOC_BINARY')")
             .arg(letter)
             .arg(q.value(0).toInt()));
    TRatedPostProcessor().Process(letter);
    EXPECT_EQ(Column(QStringLiteral("select string_agg(info_text, ',') from docs_info where doc_id = %1 "
                                    "and info_type = 'DOC_CODE' and last_info = 'Y'")
                         .arg(letter)),
              QStringLiteral("DEAL_REG"));
    // The setting is off: no deal is made.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from rc_credi_deal")).toInt(), 0);
}

} // namespace
