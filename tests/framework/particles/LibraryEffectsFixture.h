// Particle files in a scratch program folder, opened the way start-up opens them.
#pragma once

#include "ParticlesTestSupport.h"

#include "framework/particles/EmitterFile.h"
#include "platform/win32/WinRand.h"

inline const char* kLibraryEffects = R"(PTC1
emitter glow
  length 0.5
  type g
    rate 200
    life 0.3 0.3
    texture disc 8 FFFFFF
  end
end
emitter ticker
  interpolation 0
  step 25
  length 1
  type t
    rate 40
    life 0.5 0.5
    speed 50 50
    texture disc 8 FFFFFF
  end
end
emitter shared_a
  type a
    texture disc 8 FF0000
    texture star 8 00FF00
  end
end
emitter shared_b
  type b
    texture disc 8 FF0000
    texture star 8 00FF00
  end
end
emitter swapped
  type s
    texture star 8 00FF00
    texture disc 8 FF0000
  end
end
emitter bare
  type none
    rate 100
    life 1 1
  end
  type dot
    rate 100
    life 1 1
    texture disc 4 FFFFFF
  end
end
emitter hot
  type h
    rate 100
    life 1 1
    size 8 8
    intensive 1
    texture disc 8 FFFFFF
  end
end
folder empty
  folder deeper
  end
end
folder group
  emitter g1
  end
  folder sub
    emitter g2
    end
  end
end
)";

// The first file by sorted name, a second one whose emitter is never found by name, a broken one.
inline void WriteLibraryFiles(const ParticleScratch& scratch)
{
    scratch.Write("res/effects.ptc", kLibraryEffects);
    scratch.Write("res/zz_second.PTC", "PTC1\nemitter only_second\nend\n");
    scratch.Write("res/broken.ptc", "not a particle file\n");
}

class LibraryEffects : public ::testing::Test
{
protected:
    void SetUp() override
    {
        srand(5);
        WriteLibraryFiles(scratch);
        Pavo::OpenParticleFiles();
    }
    void TearDown() override { Pavo::ShutdownParticleFiles(); }

    ParticleScratch scratch;
};
