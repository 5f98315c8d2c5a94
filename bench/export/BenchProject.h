#pragma once

class TProject;

// The benchmark animation: `frameCount` frames on a `width` x `height` canvas, each with
// `figures` Stickmen (five by default) that walk across the canvas and swing their limbs from
// frame to frame.
void FillBenchProject(TProject& project, int frameCount, int width = 505, int height = 425, int figures = 5);
