// The delivery details frame over a transit version and its check results.
#include "pages/transit/TrztFileInfoFrame.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "documents/transit/TranzitCreation.h"
#include "editing/controls/kvbEditReadOnly.h"

#include "../documents/DocumentsTestSupport.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Tests share one tranzit_docs row, made in SetUp and held open in m_row. A test first adds its
// rows to tranzit_doc_checkings and then calls Frame, which builds a frame for the chosen side
// over both.
class TrztFileInfoFrame : public DocumentsTest
{
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so this
        // check keeps the inserts below from running anyway.
        if (IsSkipped() || HasFatalFailure())
            return;
        TNewTranzitDoc doc;
        doc.OrderType = QStringLiteral("KVB0STND");
        doc.OriginatorCode = QStringLiteral("MC0000900000");
        doc.RecipientCode = QStringLiteral("MC0000100000");
        doc.DateText = QStringLiteral("16.12.2026");
        doc.Number = QStringLiteral("7");
        m_version = CreateTranzitDoc(doc).TranzitDocId;
        // The two sides get different letter ids and days (4101 on the 16th, 4109 on the 17th), so
        // a frame reading the other side's columns fails its test.
        Exec(QStringLiteral("update tranzit_docs set kvb_letter_id = 4101, kvb_recept_time = '2026-12-16 10:20', "
                            "recipient_letter_id = 4109, recipient_deliv_time = '2026-12-17 11:00' "
                            "where tranzit_doc_id = %1")
                 .arg(m_version));
        // Opened after the update, so the fetched row holds these values. Frames get a bare
        // pointer to it, so m_row has to outlive them.
        m_row = OpenParamQuery(QStringLiteral("select * from tranzit_docs where tranzit_doc_id = :P0"), {m_version},
                               {ftInteger});
    }

    void TearDown() override
    {
        // Released here because the member itself would be destroyed after the base TearDown has
        // run.
        m_row.reset();
        DocumentsTest::TearDown();
    }

    // The text goes between quotes as it stands, so it must hold no apostrophe.
    void AddResult(const char* side, const char* severity, const QString& text)
    {
        Exec(QStringLiteral("insert into tranzit_doc_checkings (tranzit_doc_id, checking_type, severity, description) "
                            "values (%1, '%2', '%3', '%4')")
                 .arg(m_version)
                 .arg(QLatin1String(side), QLatin1String(severity), text));
    }

    // The version id and side follow the data set, then AfterShow is called by hand because the
    // frame is not put on screen. For the same reason the tests ask isHidden: isVisible is false
    // under an unshown parent.
    std::unique_ptr<TTrzt_FileInfo_Frm> Frame(TCheckingType side)
    {
        auto frame = std::make_unique<TTrzt_FileInfo_Frm>();
        frame->SetDataSet(m_row.get());
        frame->SetTranzitDocId(m_version, side);
        frame->AfterShow();
        return frame;
    }

    int m_version = -1;
    std::unique_ptr<TKVBQuery> m_row;
};

TEST_F(TrztFileInfoFrame, EachSideShowsItsCaptionAndColumnsAndWithoutResultsOnlyTheHeader)
{
    // An INF row exists for this side, so the hidden panel shows that this severity is left out.
    // The recipient's panel is hidden for having no rows.
    AddResult("KVB", "INF", QStringLiteral("не показывается"));
    const auto kvb = Frame(ctKVB);
    EXPECT_EQ(kvb->lbCaption->text(), QStringLiteral("Реквизиты в КВБ"));
    EXPECT_EQ(kvb->edLetterId->text(), QStringLiteral("4101"));
    EXPECT_TRUE(kvb->edDelivTime->text().contains(QStringLiteral("16.12.2026"))) << kvb->edDelivTime->text().toStdString();
    EXPECT_TRUE(kvb->pnlResults->isHidden());

    const auto recipient = Frame(ctRecepient);
    EXPECT_EQ(recipient->lbCaption->text(), QStringLiteral("Реквизиты у получателя"));
    EXPECT_EQ(recipient->edLetterId->text(), QStringLiteral("4109"));
    EXPECT_TRUE(recipient->edDelivTime->text().contains(QStringLiteral("17.12.2026")));
    EXPECT_TRUE(recipient->pnlResults->isHidden());
}

TEST_F(TrztFileInfoFrame, OneErrorShowsRedWithBothMovesDisabled)
{
    AddResult("RCP", "ERR", QStringLiteral("Нет получателя"));
    const auto frame = Frame(ctRecepient);
    EXPECT_FALSE(frame->pnlResults->isHidden());
    EXPECT_EQ(frame->mmDescription->toPlainText(), QStringLiteral("Нет получателя"));
    EXPECT_EQ(frame->mmDescription->palette().color(QPalette::Base), QColor(Qt::red));
    EXPECT_EQ(frame->mmDescription->palette().color(QPalette::Text), QColor(Qt::yellow));
    // A single result is both the first and the last, so neither move has a target.
    EXPECT_FALSE(frame->btUp->isEnabled());
    EXPECT_FALSE(frame->btDown->isEnabled());
    EXPECT_TRUE(Frame(ctKVB)->pnlResults->isHidden()) << "the other side reported nothing";
}

TEST_F(TrztFileInfoFrame, MovingThroughResultsColoursErrorsOnlyAndEnablesTheMovesAtTheEnds)
{
    AddResult("KVB", "WRN", QStringLiteral("Предупреждение"));
    AddResult("KVB", "ERR", QStringLiteral("Ошибка"));
    const auto frame = Frame(ctKVB);
    const QColor plain = frame->palette().color(QPalette::Base);
    QStringList seen{frame->mmDescription->toPlainText()};
    EXPECT_FALSE(frame->btUp->isEnabled());
    EXPECT_TRUE(frame->btDown->isEnabled());
    frame->btDown->click();
    seen << frame->mmDescription->toPlainText();
    EXPECT_TRUE(frame->btUp->isEnabled());
    EXPECT_FALSE(frame->btDown->isEnabled());
    // Sorted, so the test does not depend on which result the frame shows first.
    seen.sort();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Ошибка"), QStringLiteral("Предупреждение")}));
    // Starts on the second result; the click leads to the first for the next pass. The final click
    // meets a disabled button and does nothing.
    for (int i = 0; i < 2; ++i) {
        const bool error = frame->mmDescription->toPlainText() == QStringLiteral("Ошибка");
        EXPECT_EQ(frame->mmDescription->palette().color(QPalette::Base), error ? QColor(Qt::red) : plain);
        frame->btUp->click();
    }
}

} // namespace
