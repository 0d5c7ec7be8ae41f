/*
 * Fills and hands out the message texts of the check kinds. A text set by SetMessage lasts until
 * SetDefaultMessages runs again, unless its kind has no entry in the table.
 */
#include "editing/checks/CheckTypes.h"

namespace {

// The placeholders of a text must match, in number and order, the values that TCustomCheckItem
// passes to FormatText.
struct TDefaultText
{
    TCustomCheckType type;
    const char* text;
};

// ctReadOnly has no default: a text set for it stays.
constexpr TDefaultText kDefaultTexts[] = {
    {ctRequired, "Обязательное поле \"%s\" должно быть заполнено"},
    {ctLength, "Поле \"%s\" должно содержать строго %d символов"},
    {ctDisabled, "Поле \"%s\" не должно быть заполнено"},
    {ctEnabled, ""},
    {ctOnlyNumerals, "Значение поля \"%s\" должно быть цифровым"},
    {ctCodeEditFound, "Значение \"%s\" поля \"%s\" отсутствует в справочнике"},
    {ctDesired, "Поле \"%s\" желательно к заполнению"},
    {ctRequiredInBlock, "Обязательное в блоке поле \"%s\" должно быть заполнено"},
};

} // namespace

void TErrorMessage::SetDefaultMessages()
{
    for (const TDefaultText& entry : kDefaultTexts)
        FErrorMessage[entry.type] = QString::fromUtf8(entry.text);
}

QString TErrorMessage::GetMessage(TCustomCheckType type) const
{
    // The enum value is the index, so the kinds must count up from 0 with ctReadOnly last, as the
    // array's size is derived from it.
    return FErrorMessage[type];
}

void TErrorMessage::SetMessage(TCustomCheckType type, const QString& text)
{
    FErrorMessage[type] = text;
}

TErrorMessage& ErrorMessage()
{
    static TErrorMessage messages;
    return messages;
}
