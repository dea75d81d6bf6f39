#pragma once
// The track's behind-the-camera checks run for every pooled object every
// second or two, so the main camera is cached rather than searched each time.

// The world z of the main camera's object; false when there is no main camera.
bool MainCameraZ(float& z);
