#include "documents/ports/WorkingDays.h"

#include "documents/ports/PortDefinition.h"

namespace {

class MissingWorkingDays final : public IWorkingDays
{
public:
    // No value is returned here, so RaiseMissingPart must not come back.
    QDate NextWorkingDay(const QDate&) override { RaiseMissingPart("Календарь рабочих дней"); }
};

} // namespace

ZELT_DEFINE_PORT(IWorkingDays, MissingWorkingDays, WorkingDays, SetWorkingDays)
