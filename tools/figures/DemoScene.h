#pragma once

#include <memory>

class TProject;

// The sample animation: a park with the Stickman and figures of the library (a woman, a dog, a
// ball, a bird, a tree), each in a colour of its own. The Stickman walks, the dog runs the other
// way and the ball rolls, about four seconds of key poses and the model's in-betweens. Its first
// frame is the starting point of the README pictures; the whole is a first project to open.
std::unique_ptr<TProject> DemoScene();
