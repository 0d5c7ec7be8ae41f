#include "documents/ports/XsdFileCheck.h"

#include "core/Exceptions.h"
#include "documents/ports/PortSlot.h"

namespace {

class MissingXsdFileCheck final : public IXsdFileCheck
{
public:
    void CheckXMLFileAgainstXSD(const QString&, const QString&) override
    {
        throw Exception(QStringLiteral("Проверка XML-файла по XSD-схеме (CheckXMLFileAgainstXSD) не подключена к программе"));
    }
};

MissingXsdFileCheck gMissing_XsdFileCheck;
TPortSlot<IXsdFileCheck> gSlot_XsdFileCheck(gMissing_XsdFileCheck);

} // namespace

IXsdFileCheck& XsdFileCheck()
{
    return gSlot_XsdFileCheck.Get();
}

IXsdFileCheck* SetXsdFileCheck(IXsdFileCheck* check)
{
    return gSlot_XsdFileCheck.Set(check);
}
