-- 
Ada
