// The link of a section of the KRVH register to a client.
#include "directories/editors/DirectoryItemSubSection.h"

#include "../editing/EditingTestSupport.h"
#include "../editing/ProgramLogCapture.h"
#include "DialogAnswers.h"

#include "core/MsgDialogs.h"
#include "core/data/DBLib.h"
#include "directories/editors/DirectoryItemClientRules.h"
#include "editing/controls/CodeEdit.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

class SubSectionEditorTest : public EditingDatabaseTest
{
protected:
    void SetUp() override
    {
        EditingDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        log.Start();
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), QStringLiteral("TO'WN"));
        // The participant's section and one of another participant with the same codes.
        Exec(QStringLiteral("insert into sections (person_code, account_code, section_code) values "
                            "('TO''WN', 'TD''0000000011', 'TS''1'), ('TOTHER', 'TD0000000022', 'TS''1')"));
        editor = std::make_unique<TfrmDirectoryItemSubSection>(nullptr, db());
        editor->personId = QStringLiteral("7");
    }
    void TearDown() override
    {
        editor.reset();
        log.Stop();
        EditingDatabaseTest::TearDown();
    }

    // OK pressed with the code typed; whether the dialog stayed open.
    bool PressOk(const QString& code)
    {
        bool open = false;
        WhenShown<TfrmDirectoryItemSubSection>([&](TfrmDirectoryItemSubSection& d) {
            d.CodeEdit1->SetCodeStr(code);
            d.btOk->click();
            open = d.isVisible();
            if (open)
                d.QDialog::done(QDialog::Rejected);
        });
        editor->EditItem();
        return open;
    }
    static bool Linkable(const QSqlDatabase& db)
    {
        return Scalar(db, QStringLiteral("select count(*) from information_schema.columns where table_name = "
                                         "'sections' and column_name = 'person_id_krvh'"))
                   .toInt() > 0;
    }

    ProgramLogCapture log;
    RecordingMessageService messages;
    ScopedMessageService messageScope{messages};
    std::unique_ptr<TfrmDirectoryItemSubSection> editor;
};

TEST_F(SubSectionEditorTest, ASectionOutsideTheListIsRefusedAndNothingIsWritten)
{
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Раздел"));
    EXPECT_EQ(editor->CodeEdit1->SQLText(), QStringLiteral("select * from q_krvh_sections"));
    EXPECT_TRUE(PressOk(QStringLiteral("TS'9")));
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text, QStringLiteral("Можно добавить только элемент из справочника \"Разделы КРВХ\"."));
    EXPECT_EQ(messages.Messages()[0].kind, TMessageKind::Warning);
}

// The link is written at once, for the participant's own section only,
// every code bound; where the database has no column for it yet, the
// failure reaches the user and the dialog stays open.
TEST_F(SubSectionEditorTest, AListedSectionIsLinkedAtOnceToTheClient)
{
    // The participant's sections stand in for the register's list.
    editor->CodeEdit1->SetSQLText(QStringLiteral("select section_code, account_code from sections where person_code "
                                                 "= 'TO''WN'"));
    const bool linkable = Linkable(db());
    EXPECT_EQ(PressOk(QStringLiteral("TS'1")), !linkable);
    EXPECT_EQ(editor->edAccount->text(), QStringLiteral("TD'0000000011"));
    if (linkable) {
        EXPECT_TRUE(messages.Messages().empty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(Scalar(QStringLiteral("select string_agg(person_code || '=' || coalesce(person_id_krvh::text, '-'), "
                                        "',' order by person_code) from sections where section_code = 'TS''1'"))
                      .toString(),
                  QStringLiteral("TO'WN=7,TOTHER=-"));
    } else {
        ASSERT_EQ(messages.Messages().size(), 1u);
        EXPECT_EQ(messages.Messages()[0].kind, TMessageKind::Error);
        EXPECT_TRUE(messages.Messages()[0].text.contains(QStringLiteral("person_id_krvh")))
            << messages.Messages()[0].text.toStdString();
    }
}

} // namespace
