#pragma once
// The figure rows of the twin table: workers, shadow creatures, ordinary
// figures and the campaign figures (the avatar and heroes) get their own
// figure visuals. Rows that already have a creator keep it.

void VisInstallFigureTwins();
