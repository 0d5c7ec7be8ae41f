// The first start on a database nobody has used: the program makes its initial
// tables, updates them to its version with the delivered update library and
// shows its main window, and the user meets as few boxes as can be.
#include "ProgramWalkSupport.h"

#include "core/startup/FormatSwitchOver.h"

namespace {

class FirstStartWalk : public ProgramWalkWithUpdateLibrary
{
protected:
    // An empty database, as createdb leaves it.
    QString templateName() const override { return TestDatabase::BaseTemplate; }

    // The start-up adds the operating-system user itself.
    void PrepareUsers() override {}

    QStringList AllTexts() const
    {
        QStringList texts;
        for (const auto& m : messages.Messages())
            texts << m.text;
        return texts;
    }
};

TEST_F(FirstStartWalk, NewDatabaseAsksTheUpdateAndTheFormatsOnce)
{
    messages.Answer(IDYES); // the update
    messages.Answer(IDOK);  // its result
    messages.Answer(IDYES); // every group to its newest formats
    Walk([](TfrmMain&) {});

    const QStringList texts = AllTexts();
    ASSERT_EQ(texts.size(), 3) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(messages.Messages()[0].kind, TMessageKind::YesNo);
    EXPECT_TRUE(texts[0].contains(QStringLiteral("181.1"))) << texts[0].toStdString();
    EXPECT_EQ(texts[1], QStringLiteral("База данных успешно обновлена."));
    EXPECT_EQ(texts[2], NewDatabaseSwitchQuestion());
    EXPECT_EQ(messages.Messages()[2].kind, TMessageKind::YesNo);

    // The formats were taken: the next start asks nothing before the main window.
    messages = RecordingMessageService();
    Walk([](TfrmMain&) {});
    EXPECT_TRUE(messages.Messages().empty()) << AllTexts().join(QLatin1Char('|')).toStdString();
}

} // namespace
