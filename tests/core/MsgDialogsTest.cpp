/*
 * Checks how message boxes are classified, recorded, answered and handled when no service is
 * installed. The free functions send their messages to whichever service is current. A
 * ScopedMessageService makes a recorder current for a block, and the recorder returns queued
 * answers and keeps what it was shown. The service and the application title outlive a single
 * call, so each test sets up what it relies on.
 */
#include "core/MsgDialogs.h"

#include <gtest/gtest.h>

namespace {

struct KindCase { int flags; TMessageKind kind; };

TEST(MsgDialogs, KindOfBoxFollowsButtonsThenIcon)
{
    // Buttons decide before the icon, so a yes/no box with a warning icon is still a question: 4 +
    // 48 + 256 = 308 gives YesNo, not Warning.
    const KindCase cases[] = {
        {MB_OK, TMessageKind::Info},
        {MB_ICONINFORMATION, TMessageKind::Info},
        {MB_ICONWARNING, TMessageKind::Warning},
        {MB_ICONSTOP, TMessageKind::Error},
        {MB_YESNO | MB_ICONQUESTION, TMessageKind::YesNo},                   // 36, the callers' question
        {MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, TMessageKind::YesNo},    // 308
        {MB_YESNOCANCEL | MB_ICONQUESTION, TMessageKind::YesNoCancel},
        {MB_YESNOTOALL | MB_ICONQUESTION, TMessageKind::YesNoToAll},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageKindOfFlags(c.flags), c.kind) << "flags " << c.flags;
}

TEST(MsgDialogs, RecordingServiceRecordsAndAnswersInOrder)
{
    // Set explicitly because it becomes the caption of messages that bring none of their own, as
    // checked below.
    SetApplicationTitle(QStringLiteral("ПО «Талв»"));
    RecordingMessageService answerer;
    ScopedMessageService use(answerer);
    // Answers are queued before the questions are put and are used up in order: Yes for the first,
    // No for the second.
    answerer.Answer(IDYES);
    answerer.Answer(IDNO);

    EXPECT_TRUE(MsgYesNo(QStringLiteral("Продолжить?")));
    EXPECT_FALSE(MsgYesNoFmt(QStringLiteral("Удалить документ %d?"), {15}));
    MsgInfo(QStringLiteral("Готово"));
    MsgWarningFmt(QStringLiteral("Файл %s невозможно открыть."), {QStringLiteral("a.pdf")});
    EXPECT_EQ(MsgBox(QStringLiteral("Сохранить?"), nullptr, MB_YESNOCANCEL), IDCANCEL); // queue empty: Cancel

    const auto& m = answerer.Messages();
    // Must stop the test on a mismatch, because the entries are indexed next.
    ASSERT_EQ(m.size(), 5u);
    EXPECT_EQ(m[0].kind, TMessageKind::YesNo);
    EXPECT_EQ(m[0].caption, QStringLiteral("ПО «Талв»"));
    EXPECT_EQ(m[0].text, QStringLiteral("Продолжить?"));
    EXPECT_EQ(m[0].flags, 36);
    EXPECT_EQ(m[1].text, QStringLiteral("Удалить документ 15?"));
    EXPECT_EQ(m[2].kind, TMessageKind::Info);
    EXPECT_EQ(m[2].flags, 64);
    EXPECT_EQ(m[3].kind, TMessageKind::Warning);
    EXPECT_EQ(m[3].flags, 48);
    EXPECT_EQ(m[3].text, QStringLiteral("Файл a.pdf невозможно открыть."));
    EXPECT_EQ(m[4].kind, TMessageKind::YesNoCancel);
}

TEST(MsgDialogs, ScopedServiceRestoresThePreviousOne)
{
    RecordingMessageService outer, inner;
    // Scopes nest: the inner one ends with its block, after which messages must reach the outer
    // recorder again.
    ScopedMessageService useOuter(outer);
    {
        ScopedMessageService useInner(inner);
        MsgInfo(QStringLiteral("inner"));
    }
    MsgInfo(QStringLiteral("outer"));
    ASSERT_EQ(inner.Messages().size(), 1u);
    ASSERT_EQ(outer.Messages().size(), 1u);
    EXPECT_EQ(outer.Messages()[0].text, QStringLiteral("outer"));
}

TEST(MsgDialogs, WithoutServiceMessagesGoToStderrAndQuestionsAreRefused)
{
    // A service left behind by another test would swallow the messages, and the captured stderr
    // would stay empty.
    ASSERT_EQ(GetMessageService(), nullptr);
    SetApplicationTitle(QStringLiteral("ПО «Талв»"));
    testing::internal::CaptureStderr();
    const bool yes = MsgYesNo(QStringLiteral("Обновить базу?"));
    // With nobody to ask, the reply is the most cautious one that the buttons offer: Cancel here,
    // No for the yes/no kinds, and OK where it is the only button.
    const int yesNoCancel = MsgBox(QStringLiteral("Сохранить?"), nullptr, MB_YESNOCANCEL);
    const int ok = MsgBox(QStringLiteral("Ошибка"), nullptr, MB_ICONSTOP);
    const int ofASeries = MsgYesNoToAll(QStringLiteral("Перейти?"));
    const QString err = QString::fromStdString(testing::internal::GetCapturedStderr());
    EXPECT_FALSE(yes);
    EXPECT_EQ(ofASeries, IDNO) << "nobody asked: not this one, and the rest are asked again";
    EXPECT_EQ(yesNoCancel, IDCANCEL);
    EXPECT_EQ(ok, IDOK);
    EXPECT_TRUE(err.contains(QStringLiteral("ПО «Талв»: Обновить базу?"))) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("[error] ПО «Талв»: Ошибка"))) << err.toStdString();
}

// A message with details is recorded as the base service shows it, and its
// details, text or lines, also on their own.
TEST(MsgDialogs, RecordingServiceKeepsTheDetailsApart)
{
    RecordingMessageService answerer;
    ScopedMessageService use(answerer);
    TDetailedMessage withText;
    withText.text = QStringLiteral("Сервер не отвечает.");
    withText.details = QStringLiteral("connection refused");
    withText.flags = MB_ICONWARNING;
    TDetailedMessage withLines;
    withLines.text = QStringLiteral("Готово.");
    withLines.lines = {QStringLiteral("первая"), QStringLiteral("вторая")};
    // Only one answer is queued. The first message takes it, and the second, which has just an OK
    // button, falls back to IDOK.
    answerer.Answer(IDCANCEL);

    EXPECT_EQ(MsgDetailed(withText), IDCANCEL);
    EXPECT_EQ(MsgDetailed(withLines), IDOK);

    const auto& m = answerer.Messages();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].kind, TMessageKind::Warning);
    // Two carriage returns separate the text from its details, whereas the lines of a list are
    // joined by a single one.
    EXPECT_EQ(m[0].text, QStringLiteral("Сервер не отвечает.\r\rconnection refused"));
    EXPECT_EQ(m[0].details, QStringLiteral("connection refused"));
    EXPECT_EQ(m[1].details, QStringLiteral("первая\rвторая"));
    // A plain message after a detailed one must not inherit the earlier details.
    MsgInfo(QStringLiteral("без подробностей"));
    EXPECT_TRUE(answerer.Messages().back().details.isEmpty());
}

} // namespace
