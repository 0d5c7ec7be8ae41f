#include "documents/ports/XSDContainer.h"

#include "core/Exceptions.h"
#include "documents/ports/PortSlot.h"

namespace {

class MissingXSDContainer final : public IXSDContainer
{
public:
    void Copy(const TDocumentDescId&, const QString&, bool) override
    {
        throw Exception(QStringLiteral("Кэш XSD-схем документов (TXSDContainerZelt) не подключен к программе"));
    }
};

MissingXSDContainer gMissing_XSDContainer;
TPortSlot<IXSDContainer> gSlot_XSDContainer(gMissing_XSDContainer);

} // namespace

IXSDContainer& XSDContainer()
{
    return gSlot_XSDContainer.Get();
}

IXSDContainer* SetXSDContainer(IXSDContainer* container)
{
    return gSlot_XSDContainer.Set(container);
}
