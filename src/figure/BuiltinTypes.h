#pragma once

class TFigureType;

// Fills an empty type with the built-in "Stickman": ten segments of thickness 7 hanging from
// the hip, the head a circle. The angles are the exact stored bit patterns.
void CreateOldStickmanType(TFigureType& type);
