/*
 * Swaps three texts of the shared check-message table for the owner-list wording and back. Both
 * directions walk the same constant table, so a type added there is replaced and restored alike.
 */
#include "ownerlists/formatcheck/ShareholderErrorMessages.h"

#include "editing/checks/CheckTypes.h"

namespace {

struct TOwnerListText
{
    TCustomCheckType type;
    const char* text;
};

const TOwnerListText kOwnerListTexts[] = {
    {ctRequired, "Поле \"%s\" обязательно к заполнению. Информация о владельце ценных бумаг не будет передана "
                 "реестродержателю /эмитенту / платежному агенту"},
    {ctDesired, "Поле \"%s\" желательно к заполнению. Права владельца ценных бумаг могут быть нарушены"},
    {ctDisabled, "Заполнено не используемое КВБ поле \"%s\", указанная Вами в данном поле информация не будет "
                 "передана реестродержателю /эмитенту / платежному агенту"},
};

} // namespace

void PutShareholderErrorMessages()
{
    for (const TOwnerListText& entry : kOwnerListTexts)
        ErrorMessage().SetMessage(entry.type, QString::fromUtf8(entry.text));
}

void PutDefaultErrorMessages()
{
    // A freshly built table supplies the default texts, so no copy of them has to be kept while
    // the shared one is overwritten.
    const TErrorMessage defaults;
    for (const TOwnerListText& entry : kOwnerListTexts)
        ErrorMessage().SetMessage(entry.type, defaults.GetMessage(entry.type));
}
