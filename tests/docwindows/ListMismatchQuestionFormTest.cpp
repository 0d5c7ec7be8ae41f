// The question about the mismatches of a depository's list.
#include "core/settings/ParamStores.h"
#include "core/text/CodePages.h"
#include "docwindows/ListMismatchQuestionForm.h"

#include "TempDir.h"
#include "../documents/fakes/FakeXmlPreviews.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The tests check the question's texts and answers, and the path its mismatch page takes to the
// preview. Each test gets a parameter store in a temporary directory, and the form's page is
// written below that directory before the preview is called. The fake preview records the call and
// the file's bytes, so no real viewer opens.
class ListMismatchQuestion : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetParamStore(std::make_unique<TZELTParamStore>(dir.file(QStringLiteral("zelt.ini")), QStringLiteral("Params")));
        // The preview file is placed under this parameter's directory, which is why the last test
        // finds it inside dir.
        ParamStore()->SetPBNS(QStringLiteral("TempDir"), dir.path());
    }
    // TearDown runs before the fixture's members are destroyed, so the store goes while its
    // directory still exists.
    void TearDown() override { SetParamStore(nullptr); }

    TempDir dir;
    FakeXmlPreviews previews;
};

TEST_F(ListMismatchQuestion, TheFormAsksWithItsTextsAndAnswersByTheButtonPressed)
{
    for (const bool yes : {true, false}) {
        TListMismatchQuestionMessageForm form;
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Запрос"));
        EXPECT_EQ(form.lblMessage->text(),
                  QStringLiteral("Опись проверена – есть расхождения. Сформировать запрос в КВБ по расхождениям?"));
        EXPECT_EQ(form.btnViewMismatch->text(), QStringLiteral("Посмотреть расхождения"));
        // Queued before exec(), which blocks until a button closes the form.
        QTimer::singleShot(0, &form, [&] { (yes ? form.btnYes : form.btnNo)->click(); });
        EXPECT_EQ(form.exec() == QDialog::Accepted, yes);
    }
}

TEST_F(ListMismatchQuestion, TheMismatchesAreShownFromAUniqueAnsiFile)
{
    TListMismatchQuestionMessageForm form;
    form.ListMismatchHtmlMessage = QStringLiteral("<html>Расхождение</html>");
    form.btnViewMismatch->click();
    // The second click must not overwrite the first page, so its file gets the suffix -1.
    form.btnViewMismatch->click();
    EXPECT_EQ(previews.calls, (QStringList{QStringLiteral("ShowHTMLFilePreview ~file.html"),
                                           QStringLiteral("ShowHTMLFilePreview ~file-1.html")}));
    EXPECT_EQ(previews.files.value(QStringLiteral("~file.html")), UnicodeToAnsi(QStringLiteral("<html>Расхождение</html>")));
    EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("system_message_preview/~file-1.html"))));
}

} // namespace
