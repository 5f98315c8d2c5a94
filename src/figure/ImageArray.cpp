#include "figure/ImageArray.h"

void TImageArray::Assign(const TImageArray& source) { *this = source; }
