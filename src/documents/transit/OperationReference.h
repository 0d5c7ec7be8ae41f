#pragma once

#include <QString>

// The operation reference of a settlement-REPO deal made for a transit
// document: the first 7 characters of the originator's code of its first
// transit version, its document date as ddmmyy and the last 3 digits of the
// document id (fewer digits padded with zeros). A document without a transit
// version raises "Недостаточно данных для генерации референса операции!".
QString GenerateOperationReference(int docId);
