// "Анкета" of the settings dialog: the participant's own row of the deponents
// edited in the directories' participant editor and written only on OK.
#include "core/data/DataSet.h"
#include "core/data/DU.h"
#include "mainwindow/settings/GlobalPropsForm.h"
#include "mainwindow/settings/GlobalPropsRules.h"

#include "../mainwindow/fakes/FakeExchange.h"
#include "QStringPrinter.h"
#include "SettingsTestSupport.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

// Checks what pressing btAnket does with the code typed into edOwnCode: a deponent's row goes to
// the participant editor and is stored only on confirmation, while a code without such a row
// brings a warning. The helpers insert and read rows of persons, and PressAnket opens the dialog,
// types the code and clicks. The directories fake records its calls and plays the editor through
// the editParticipant callback. The last two tests replace a program-wide pointer and have to put
// it back before they end.
class OwnParticipantTest : public SettingsDbTest
{
protected:
    void AddDeponent(const QString& code, const QString& shortName)
    {
        // The statement is assembled as text, so an apostrophe in the code has to be doubled: O'WN
        // goes in as O''WN and is stored as O'WN. shortName is inserted as it is and must not
        // contain an apostrophe.
        QString quoted = code;
        quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
        Exec(QStringLiteral("insert into persons (person_code, short_name, is_deponent) values ('%1', '%2', 'Y')")
                 .arg(quoted, shortName));
    }

    QString ShortName(const QString& code)
    {
        QString quoted = code;
        quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
        return Scalar(QStringLiteral("select short_name from persons where person_code = '%1'").arg(quoted)).toString();
    }

    // The dialog on "Общие" with the own code typed, "Анкета" pressed.
    void PressAnket(const QString& ownCode)
    {
        // The code is only typed, the dialog is never accepted, so the button has to work from the
        // text of the field. A failed ASSERT here leaves this helper only; the calling test goes
        // on.
        TGlobalPropsForm form(kAllSettingsPages, spGeneral, true);
        ASSERT_TRUE(form.btAnket->isEnabled());
        form.edOwnCode->setText(ownCode);
        form.btAnket->click();
    }

    FakeExchange directories;
};

TEST_F(OwnParticipantTest, WithoutTheOwnRowTheWarningIsShownAndNoEditorOpens)
{
    // A participant that is no deponent is not in the directory either.
    Exec(QStringLiteral("insert into persons (person_code, short_name, is_deponent) values ('OWN1', 'Клиент', 'N')"));
    for (const char* code : {"OWN1", "NOSUCH"}) {
        // The messages pile up over both passes, so the check is for one more than before.
        const std::size_t before = messages.Messages().size();
        PressAnket(QString::fromLatin1(code));
        ASSERT_EQ(messages.Messages().size(), before + 1) << code;
        EXPECT_EQ(messages.Messages().back().kind, TMessageKind::Warning);
        EXPECT_EQ(messages.Messages().back().text, QStringLiteral("Код не найден в справочнике \"Депоненты\".\rДля продолжения "
                                                    "добавьте свой код в справочник."));
    }
    EXPECT_TRUE(directories.calls.isEmpty()) << directories.calls.join('/').toStdString();
}

TEST_F(OwnParticipantTest, TheEditorGetsTheOwnRowInEditAndOnlyOkWritesIt)
{
    const struct
    {
        const char* code;
        bool confirmed;
        const char* stored;
    } cases[] = {
        {"OWN1", true, "Новое имя"},
        {"OWN1", false, "Старое имя"},
        // An apostrophe in the code is a character of the code, not of the statement.
        {"O'WN", true, "Новое имя"},
        {"O'WN", false, "Старое имя"},
    };
    for (const auto& c : cases) {
        const QString code = QString::fromLatin1(c.code);
        SCOPED_TRACE(std::string(c.code) + (c.confirmed ? " OK" : " cancel"));
        // Both cases of a code use the same key, so the rows of the previous pass are removed
        // first.
        Exec(QStringLiteral("delete from persons where person_code in ('OWN1', 'O''WN', 'OTHER')"));
        AddDeponent(code, QStringLiteral("Старое имя"));
        AddDeponent(QStringLiteral("OTHER"), QStringLiteral("Другой"));
        directories.calls.clear();
        QString seen;
        // The fake editor notes the name it was given and changes the row in either case; only its
        // return value tells OK from cancel. With false the new name must therefore stay out of
        // the table.
        directories.editParticipant = [&](TDataSet& row) {
            seen = row.FieldByName(QStringLiteral("short_name")).AsString();
            row.FieldByName(QStringLiteral("short_name")).SetAsString(QStringLiteral("Новое имя"));
            return c.confirmed;
        };
        const int before = MessageTexts().size();
        PressAnket(code);
        EXPECT_EQ(MessageTexts().size(), before) << MessageTexts().join('/').toStdString();
        EXPECT_EQ(directories.calls, QStringList{QStringLiteral("EditParticipantItem %1 edit").arg(code)});
        EXPECT_EQ(seen, QStringLiteral("Старое имя"));
        EXPECT_EQ(ShortName(code), QString::fromUtf8(c.stored));
        EXPECT_EQ(ShortName(QStringLiteral("OTHER")), QStringLiteral("Другой"));
    }
}

TEST_F(OwnParticipantTest, WithoutTheDirectoriesTheFailureNamesThem)
{
    AddDeponent(QStringLiteral("OWN1"), QStringLiteral("Старое имя"));
    IDirectories* fake = SetDirectories(nullptr);
    PressAnket(QStringLiteral("OWN1"));
    // Restored before the first ASSERT of this body, because a failed one would leave the test
    // with no directories set.
    SetDirectories(fake);
    ASSERT_EQ(MessageTexts().size(), 1);
    EXPECT_TRUE(MessageTexts()[0].contains(QStringLiteral("Справочники"))) << MessageTexts()[0].toStdString();
    EXPECT_EQ(ShortName(QStringLiteral("OWN1")), QStringLiteral("Старое имя"));
}

TEST_F(OwnParticipantTest, WithoutAConnectionTheButtonIsDisabled)
{
    TDU* own = DU;
    TDU none;
    // The form is built and destroyed while DU points to the unconnected object, and the real
    // pointer returns before none goes out of scope.
    DU = &none;
    {
        TGlobalPropsForm form(kAllSettingsPages, spGeneral, true);
        EXPECT_FALSE(form.btAnket->isEnabled());
    }
    DU = own;
}

} // namespace
