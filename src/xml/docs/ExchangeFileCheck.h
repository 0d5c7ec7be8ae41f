#pragma once

#include <QString>

// Checks a written exchange file of a stored document against the XSD schema
// its descriptor names (the schema the loader checks a received file of that
// format against). A file that does not conform raises EInfoException
// "Документ №<number> не соответствует XSD-схеме своего формата и не может быть
// передан.\rЭлемент: <element>; Строка: <line>\r<reason>" with the first fault;
// a check that cannot be made raises "Документ №<number> не удалось проверить
// по XSD-схеме своего формата:\r<reason>". A descriptor without a schema passes.
void CheckExchangeFile(int DocId, const QString& FileName);
