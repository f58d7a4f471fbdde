#pragma once

// The application object the readers need (preferences for new items), with a settings file
// that does not exist and no log.
void EnsureFuzzApp();
