#pragma once
// Builders of the formula clause markup of which price and time alerts are made.

#include <QString>
#include <cstdint>

#include "core/time/datetime.h"

QString MakeBarPriceClause(const QString& priceName);
QString MakeCompareClause(const QString& op);
QString MakePriceClause(int32_t priceFormat, double price);
QString MakeTimeKindClause(bool intraday);
QString MakeDateTimeClause(bool intraday, TDateTime date);
// Every number placeholder of the markup replaced by the number's decimal text.
QString ReplaceClauseNumber(const QString& markup, double number);
