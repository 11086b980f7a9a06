#pragma once
// The figure rows of the twin table: workers, shadow creatures and ordinary
// figures get their figure visuals; the avatar and heroes get an ordinary
// figure visual until their own one exists. Rows that already have a
// creator keep it.

void VisInstallFigureTwins();
