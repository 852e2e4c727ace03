#pragma once
// The cut-scene manager's links to the folders above it.
void CutSceneLinksInstall();
