// The questionnaire page base on a copy of the chain's database: its frames
// in order under their names, read-only for a message that ends a contract,
// the questionnaire a change document registers, one check run over every
// frame, the navigator's width kept in the settings and the navigator
// scrolling to a frame.
#include "repository/pages/RpzFrameAnket.h"

#include "core/data/KVBBatchQuery.h"
#include "repository/pages/QuestionnaireRules.h"
#include "repository/pages/RpzAgreementReporters.h"
#include "repository/pages/RpzDealContents.h"
#include "repository/pages/RpzDocParameters.h"

#include "QuestionnaireTestSupport.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The pages opened here share the fixture's docParams, so a value that one frame publishes while
// opening can be read by the frames after it and by the test itself. Each page lives in a
// unique_ptr and goes at the end of its scope, which lets a test open several in turn.
class RpzFrameAnketTest : public QuestionnaireTest
{
protected:
    // A page of the parameters, deal contents and reporters frames, opened on the document.
    std::unique_ptr<TrpzFrameAnket> OpenPage(int docId)
    {
        // Two frame classes are passed, but the page puts the parameters frame in front by itself,
        // which is why the tests count three frames and find the deal contents at index 1.
        auto page = std::make_unique<TrpzFrameAnket>(
            QList<TrpzFrameClass>{RpzFrameClassOf<TrpzFrameDealContents>(),
                                  RpzFrameClassOf<TrpzFrameAgreementReporters>()});
        // The object name becomes the first part of the settings key, so the width test finds its
        // value under "rpz_test_page.SplitterPosition".
        page->setObjectName(QStringLiteral("rpz_test_page"));
        // The store has to be in place before OpenBodyOrder(), because the parameters frame writes
        // msgAction into it during the opening.
        page->DocParamStore = &docParams;
        page->OpenBodyOrder(docId);
        return page;
    }
};

TEST_F(RpzFrameAnketTest, FramesAreNamedInTheirOrderWithTheParametersFirst)
{
    const int docId = NewRepozitDoc(QStringLiteral("RF003"), QStringLiteral("REGI"), QStringLiteral("Q-1"));
    auto page = OpenPage(docId);
    EXPECT_EQ(page->TabName, QStringLiteral("Анкета"));
    ASSERT_EQ(page->DocumentFramesCount(), 3);
    EXPECT_TRUE(qobject_cast<TrpzFrameDocParameters*>(page->GetDocumentFrame(0)));
    EXPECT_TRUE(qobject_cast<TrpzFrameDealContents*>(page->GetDocumentFrame(1)));
    EXPECT_TRUE(qobject_cast<TrpzFrameAgreementReporters*>(page->GetDocumentFrame(2)));
    // This is an assertion because the loop dereferences topLevelItem(i), which is null for an
    // index past the end.
    ASSERT_EQ(page->NavigatorTreeView->topLevelItemCount(), 3);
    for (int i = 0; i < 3; ++i) {
        TrpzFrameBase* frame = page->GetDocumentFrame(i);
        EXPECT_EQ(frame->objectName(), DocumentFrameName(i));
        EXPECT_EQ(frame->DocID(), docId);
        EXPECT_FALSE(frame->ReadOnly());
        EXPECT_EQ(page->NavigatorTreeView->topLevelItem(i)->text(0), frame->Caption());
    }
    // The loop compares the names with DocumentFrameName(), which would follow a change of the
    // format. The literal pins the format itself: the index from 0, padded to three digits.
    EXPECT_EQ(page->GetDocumentFrame(0)->objectName(), QStringLiteral("Frame000"));
    // The parameters frame published the message's action for the frames after it.
    EXPECT_EQ(docParams.GetPBNS(QStringLiteral("msgAction")), QStringLiteral("REGI"));
    EXPECT_TRUE(TrpzFrameAnket::IsRegistrationAction());
}

TEST_F(RpzFrameAnketTest, AnEndingMessageInAnyCaseOpensEveryFrameReadOnly)
{
    // The three spellings differ in case alone, so a case-sensitive comparison of the action would
    // leave the second and third pages editable. The action is also part of the document number,
    // which keeps the numbers distinct.
    for (const char* action : {"DERI", "deri", "DeRi"}) {
        const int docId = NewRepozitDoc(QStringLiteral("RF003"), QString::fromLatin1(action),
                                        QStringLiteral("Q-") + QString::fromLatin1(action));
        auto page = OpenPage(docId);
        for (int i = 0; i < page->DocumentFramesCount(); ++i) {
            TrpzFrameBase* frame = page->GetDocumentFrame(i);
            EXPECT_TRUE(frame->ReadOnly()) << action << " " << i;
            // The read-only flag of a frame and the lock type of its queries are separate states.
            // A frame may own more than one query, so the whole list is walked and not just the
            // main one.
            for (TKVBBatchQuery* q : frame->Queries())
                EXPECT_EQ(q->LockType(), ltReadOnly) << action << " " << i << " " << q->Name().toStdString();
        }
        // Opening can itself change data: a new registration fills in default numbers and starts
        // modified. A read-only page must not do that.
        EXPECT_FALSE(page->IsModified()) << action;
    }
    // Another action is editable.
    auto page = OpenPage(NewRepozitDoc(QStringLiteral("RF003"), QStringLiteral("RERE"), QStringLiteral("Q-2")));
    EXPECT_FALSE(page->GetDocumentFrame(1)->ReadOnly());
}

TEST_F(RpzFrameAnketTest, AChangeDocumentWorksOnTheQuestionnaireItRegisters)
{
    const int registered = NewRepozitDoc(QStringLiteral("RF003"), QStringLiteral("RERE"), QStringLiteral("Q-REG"));
    // The request row is written for the registered questionnaire and not for the change document,
    // so UTI-5 can reach the page only if the page really works on the registered one.
    Exec(QStringLiteral("insert into rpz_repo_request (doc_id, maid, dealuti) values (%1, 'MA-5', 'UTI-5')")
             .arg(registered));
    const int change = AddDocument(QStringLiteral("RPZTANKT"));
    // This row ties the two documents: doc_id is the change and register_doc_id the questionnaire
    // behind it. OpenBodyOrder(change) follows the link, so the page's DocID ends up as the
    // registered id and not the one passed in.
    Exec(QStringLiteral("insert into repozit_ankets (doc_id, register_doc_id, anketa_type) values (%1, %2, 'RF003')")
             .arg(change)
             .arg(registered));
    auto page = OpenPage(change);
    EXPECT_EQ(page->DocID, registered);
    for (int i = 0; i < page->DocumentFramesCount(); ++i)
        EXPECT_EQ(page->GetDocumentFrame(i)->DocID(), registered) << i;
    auto* contents = page->FindDocumentFrame<TrpzFrameDealContents>();
    ASSERT_TRUE(contents);
    EXPECT_EQ(contents->query().FBNS(QStringLiteral("dealUTI")), QStringLiteral("UTI-5"));
    EXPECT_EQ(page->FindDocumentFrame<TrpzFrameDocParameters>()->query().FBNS(QStringLiteral("doc_num")),
              QStringLiteral("Q-REG"));
}

TEST_F(RpzFrameAnketTest, OneCheckRunListsTheErrorsOfEveryFrame)
{
    // The first document exists only to occupy the number, so its id is dropped. The second one
    // then fails twice: in the first frame for the repeated number, and in the last for having no
    // reporting person.
    NewRepozitDoc(QStringLiteral("RF003"), QStringLiteral("REGI"), QStringLiteral("Q-DUP"));
    const int docId = NewRepozitDoc(QStringLiteral("RF003"), QStringLiteral("REGI"), QStringLiteral("Q-DUP"));
    auto page = OpenPage(docId);
    page->PageIndex = 2;
    BeginChecking();
    EXPECT_EQ(page->SyntaxCheck(docId), etError);
    const QStringList texts = ErrorTexts();
    // The first frame failed, and the last one still reported.
    EXPECT_TRUE(texts.contains(DuplicateNumberError(QStringLiteral("Q-DUP")))) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(EmptyTableError(QStringLiteral("Информирующие лица по договору"))))
        << texts.join('|').toStdString();
    // PageIndex was set to 2 by hand before the run. The errors come from different frames, yet
    // each must carry the index of the page, as the frames are not pages of their own.
    for (const TErrorInfo& info : OrderSyntaxChecker().ListError())
        EXPECT_EQ(info.PageIndex, 2) << info.Description.toStdString();
}

TEST_F(RpzFrameAnketTest, TheNavigatorsWidthIsKeptAndABadStoredValueIsPassedOver)
{
    const int docId = NewRepozitDoc(QStringLiteral("RF003"), QStringLiteral("REGI"), QStringLiteral("Q-1"));
    // The store outlives the pages below and plays the part of the settings kept between two
    // openings.
    TParamStore settings;
    {
        auto page = OpenPage(docId);
        // A splitter divides the space it really has, so the page is given a size and shown before
        // a width is set or read.
        page->resize(900, 500);
        page->show();
        page->Splitter->setSizes({231, 600});
        // The layout may adjust the sizes asked for. Unless 231 was really taken, the saved value
        // below would prove nothing.
        ASSERT_EQ(page->NavigatorWidth(), 231);
        page->SaveFrameSettings(settings);
    }
    EXPECT_EQ(settings.GetPBNS(QStringLiteral("rpz_test_page.SplitterPosition")), QStringLiteral("231"));
    {
        auto page = OpenPage(docId);
        page->resize(900, 500);
        page->show();
        page->ReadFrameSettings(settings);
        EXPECT_EQ(page->NavigatorWidth(), 231);
    }
    settings.SetPBNS(QStringLiteral("rpz_test_page.SplitterPosition"), QStringLiteral("abc"));
    auto page = OpenPage(docId);
    page->resize(900, 500);
    page->show();
    // This page has not read the settings yet, so its width is the default. Comparing with it
    // catches a fallback to 0 for "abc" as well as an exception.
    const int before = page->NavigatorWidth();
    EXPECT_NO_THROW(page->ReadFrameSettings(settings));
    EXPECT_EQ(page->NavigatorWidth(), before);
}

TEST_F(RpzFrameAnketTest, SelectingANodeScrollsItsFrameIntoView)
{
    const int docId = NewRepozitDoc(QStringLiteral("RF003"), QStringLiteral("REGI"), QStringLiteral("Q-1"));
    auto page = OpenPage(docId);
    // The height of 300 is kept small so that the three frames do not fit; the assertion on the
    // bar's maximum confirms that there is something to scroll.
    page->resize(900, 300);
    page->show();
    // Pending layout events are handled first, since the range of the scroll bar is known only
    // after the layout.
    QApplication::processEvents();
    QScrollBar* bar = page->FrameScrollBox->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), 0);
    page->NavigatorTreeView->setCurrentItem(page->NavigatorTreeView->topLevelItem(2));
    TrpzFrameBase* last = page->GetDocumentFrame(2);
    EXPECT_GT(bar->value(), 0);
    // The frame's top left corner is expressed in viewport coordinates: a y from 0 up to, but not
    // including, the viewport's height means that the top edge is visible. The whole frame need
    // not fit.
    const QPoint top = last->mapTo(page->FrameScrollBox->viewport(), QPoint(0, 0));
    EXPECT_GE(top.y(), 0);
    EXPECT_LT(top.y(), page->FrameScrollBox->viewport()->height());
    page->NavigatorTreeView->setCurrentItem(page->NavigatorTreeView->topLevelItem(0));
    EXPECT_EQ(bar->value(), 0);
}

} // namespace
