#include "output/sheets.h"

SheetLines single_sheet_lines(const SingleRecord&) {
    return SheetLines(21);
}
SheetLines multi_sheet_lines(const MultiRecord&) {
    return SheetLines(16);
}
