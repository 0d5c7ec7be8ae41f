// The report of a signature check and when it counts as valid.
#include "crypto/SignCheck.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// Fills signature checks by hand and compares what is made of them: the report in its two styles,
// the verdict on a status, and the answer for a whole set. No provider or file takes part. The
// helper gives each record a fixed UTC time and leaves StatusText empty, and a test overwrites the
// fields it is about before passing the record on. Expected reports are compared whole, with a
// carriage return between lines and an empty line between signatures.
TSignCheck Check(int number, quint32 status, const char* subject, const char* signer)
{
    TSignCheck c;
    c.Number = number;
    c.Status = status;
    c.Subject = QString::fromUtf8(subject);
    c.SignerName = QString::fromUtf8(signer);
    c.SignTime = QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3), QTimeZone::utc());
    return c;
}

TEST(SignCheck, ReportsNumberFilesFromZeroWithTheZoneAndMemoryFromOneWithout)
{
    // The second record has a failing status and no StatusText, so its reason falls back to the
    // code in hexadecimal.
    const TSignCheckArray checks{Check(0, 0, "CN=А", "Иванов И.И."), Check(1, 0xE0700023, "", "<Нет данных>")};
    EXPECT_EQ(SignCheckReport(checks, TSignReportStyle::File),
              QStringLiteral("0. CN=А - Иванов И.И.\rДата 05.03.2024 09:07:03 GMT\rПодпись верна\r\r"
                             "1.  - <Нет данных>\rДата 05.03.2024 09:07:03 GMT\rПодпись неверна\rПричина: код ошибки 0xE0700023"));
    // This style adds one to Number: the records numbered 0 and 1 are shown as 1 and 2.
    EXPECT_EQ(SignCheckReport(checks, TSignReportStyle::Memory),
              QStringLiteral("1. CN=А - Иванов И.И.\rДата 05.03.2024 09:07:03\rПодпись верна\r\r"
                             "2.  - <Нет данных>\rДата 05.03.2024 09:07:03\rПодпись неверна\rПричина: код ошибки 0xE0700023"));
    EXPECT_EQ(SignCheckReport({}, TSignReportStyle::File), QString());
}

TEST(SignCheck, TheFileReportGivesTheUniversalTimeItNamesAndTheMemoryReportTheLocalOne)
{
    // Signed at 01:07:03 on a clock three hours ahead of GMT: 22:07:03 GMT the day before.
    TSignCheck check = Check(0, 0, "CN=А", "Иванов И.И.");
    // QTimeZone takes the offset in seconds east of UTC, so 3 * 3600 is three hours ahead.
    check.SignTime = QDateTime(QDate(2024, 3, 5), QTime(1, 7, 3), QTimeZone(3 * 3600));

    EXPECT_EQ(SignCheckReport({check}, TSignReportStyle::File),
              QStringLiteral("0. CN=А - Иванов И.И.\rДата 04.03.2024 22:07:03 GMT\rПодпись верна"));
    // The time is printed on the clock it was stored with, so here the two styles differ by a
    // calendar day.
    EXPECT_EQ(SignCheckReport({check}, TSignReportStyle::Memory),
              QStringLiteral("1. CN=А - Иванов И.И.\rДата 05.03.2024 01:07:03\rПодпись верна"));
}

// A signature that is not valid is reported with the provider's reason, and
// one the workstation could not check is never called invalid.
struct VerdictCase {
    quint32 status;
    // The provider's own reason; when it is empty the report prints the status code instead.
    const char* statusText;
    TSignVerdict verdict;
    // The part of the report after the date line: the verdict, then the reason unless the
    // signature is valid.
    const char* line;
};

// NotChecked is reserved for particular statuses. The code in the last row is none of them, so it
// counts as Invalid, and its empty text brings out the hexadecimal form.
const VerdictCase kVerdicts[] = {
    {0, "", TSignVerdict::Valid, "Подпись верна"},
    {0xE0700020, "Данные изменены", TSignVerdict::Invalid, "Подпись неверна\rПричина: Данные изменены"},
    {0xE0700023, "Отозван", TSignVerdict::Invalid, "Подпись неверна\rПричина: Отозван"},
    {0xE0700025, "Истёк", TSignVerdict::Invalid, "Подпись неверна\rПричина: Истёк"},
    {0xE0700021, "Не найден", TSignVerdict::NotChecked, "Подпись не проверена\rПричина: Не найден"},
    {0xE0700022, "Не доверен", TSignVerdict::NotChecked, "Подпись не проверена\rПричина: Не доверен"},
    {0xE0700024, "Нет списка", TSignVerdict::NotChecked, "Подпись не проверена\rПричина: Нет списка"},
    {0xE0700026, "Ключ не распознан", TSignVerdict::NotChecked, "Подпись не проверена\rПричина: Ключ не распознан"},
    {0xE07000AB, "", TSignVerdict::Invalid, "Подпись неверна\rПричина: код ошибки 0xE07000AB"},
};

TEST(SignCheck, EachStatusHasItsVerdictAndReason)
{
    for (const VerdictCase& c : kVerdicts) {
        // All rows share one test, so the trace adds the status, in decimal, to a failure message
        // to show which row it came from.
        SCOPED_TRACE(c.status);
        TSignCheck check = Check(0, c.status, "CN=А", "Иванов И.И.");
        check.StatusText = QString::fromUtf8(c.statusText);
        EXPECT_EQ(SignVerdict(c.status), c.verdict);
        EXPECT_EQ(SignCheckReport({check}, TSignReportStyle::File),
                  QStringLiteral("0. CN=А - Иванов И.И.\rДата 05.03.2024 09:07:03 GMT\r") + QString::fromUtf8(c.line));
    }
}

TEST(SignCheck, ValidOnlyWithSignaturesAllOfThemValid)
{
    // An empty set has no invalid signature, yet it must not pass as signed.
    EXPECT_FALSE(AllSignaturesValid({}));
    EXPECT_TRUE(AllSignaturesValid({Check(0, 0, "a", "b"), Check(1, 0, "a", "b")}));
    // The failing signature stands first here and last below, so looking at only one end of the
    // set would not be enough.
    EXPECT_FALSE(AllSignaturesValid({Check(0, 0x19, "a", "b"), Check(1, 0, "a", "b")}));
    EXPECT_FALSE(AllSignaturesValid({Check(0, 0, "a", "b"), Check(1, 0x19, "a", "b")}));
}

} // namespace
