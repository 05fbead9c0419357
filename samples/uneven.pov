// A scene whose rows cost unevenly: a plain sky above, a heap of reflective spheres under an
// area light below it, thickest a little under the middle of the picture. It renders the same
// twice: the area light is neither jittered nor adaptive, and the spheres' places come from a
// seeded stream of numbers.
#version 3.7;

global_settings { assumed_gamma 1.0 max_trace_level 6 }

camera {
  location <0, 2.4, -8>
  look_at <0, 1.0, 2>
  angle 50
}

sky_sphere { pigment { gradient y color_map { [0 rgb <0.6, 0.7, 0.9>] [1 rgb <0.2, 0.3, 0.6>] } } }

light_source {
  <-6, 12, -8>
  color rgb 1.2
  area_light <3, 0, 0>, <0, 0, 3>, 5, 5
}

plane {
  y, 0
  pigment { checker color rgb 0.85 color rgb 0.25 scale 1.5 }
  finish { reflection 0.15 }
}

// 400 spheres on a heap: most near the middle, fewer towards its edges.
#declare Places = seed(20);
#declare Count = 0;
#while (Count < 400)
  #declare Across = (rand(Places) - 0.5) * 12 * rand(Places);
  #declare Deep = rand(Places) * 9;
  #declare Radius = 0.2 + 0.25 * rand(Places);
  #declare Height = Radius + 1.6 * rand(Places) * (1 - abs(Across) / 6);
  sphere {
    <Across, Height, Deep>, Radius
    pigment { color rgb <rand(Places), rand(Places), rand(Places)> }
    finish { reflection 0.45 specular 0.6 roughness 0.02 }
  }
  #declare Count = Count + 1;
#end
