#pragma once

#include <memory>

class TProject;

// A sample animation of one frame: a park with the Stickman and figures of the library (a
// woman, a dog, a ball, a bird, a tree), each in a colour of its own. It is the starting point
// of the README pictures and a first project to open.
std::unique_ptr<TProject> DemoScene();
